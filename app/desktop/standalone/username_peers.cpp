#include "app/core/facade/answers.h"
#include "app/desktop/standalone/username_chats.h"
#include "app/net/sealing/net_crypto.h"
#include "app/net/sealing/seal_labels.h"

namespace desktop {

std::vector<base::Json> UsernameChats::peersOf(const std::vector<ChatPerson>& people,
                                               const net::NetKeys& keys) {
  std::vector<base::Json> peers;
  for (const ChatPerson& person : people) {
    if (person.standing != "yes" && person.standing != "asked" && person.standing != "invited") continue;
    const auto key = base::fromBase64(person.key);
    // A key that does not fit its id is someone else's; such a person is left out.
    if (!key || key->size() != 33) continue;
    if (person.id != net::NetCrypto::idOf(*key)) continue;
    const auto conversation = net::NetCrypto::conversationKey(keys, *key);
    if (!conversation) continue;
    peers.push_back({{"id", person.id},
                     {"address", person.isFriend() ? addressOf(person.username) : std::string()},
                     {"key", core::answers::bytesValue(
                                 net::NetCrypto::derive(*conversation, net::labels::peerPairing))}});
  }
  return peers;
}

}  // namespace desktop

#include "app/net/relay_carrier/hub_relay.h"

#include "app/net/relay_carrier/zelko_relay_address.h"
#include "app/net/sealing/net_crypto.h"
#include "relay/wire/hub_wire.h"

namespace net {

std::optional<HubRelay> HubRelay::from(const base::Json& value) {
  if (!value.is_object()) return std::nullopt;
  auto id = value.find("id");
  auto key = value.find("key");
  if (id == value.end() || key == value.end() || !id->is_string() || !key->is_string()) return std::nullopt;
  const auto keyBytes = base::fromBase64(key->get<std::string>());
  if (!keyBytes || keyBytes->size() != 33 || NetCrypto::idOf(*keyBytes) != id->get<std::string>())
    return std::nullopt;
  HubRelay card;
  card.id = id->get<std::string>();
  card.key = key->get<std::string>();
  for (auto [name, field] : {std::pair{"url", &card.url}, std::pair{"via", &card.via}}) {
    auto it = value.find(name);
    if (it != value.end() && it->is_string() && isHubAddress(it->get<std::string>()))
      *field = it->get<std::string>();
  }
  card.fed = base::readTrue(value, "fed");
  return card;
}

bool HubRelay::proves(const base::Json& hello, const ZelkoRelayAddress& address) {
  try {
    if (!hello.is_object()) return false;
    auto relay = hello.find("relay");
    auto sigText = hello.find("relaySig");
    auto helloText = hello.find("hello");
    if (relay == hello.end() || sigText == hello.end() || helloText == hello.end()) return false;
    if (!sigText->is_string() || !helloText->is_string()) return false;
    auto card = from(*relay);
    if (!card || card->id != address.relay) return false;
    const std::string sig = sigText->get<std::string>();
    const std::string challenge = helloText->get<std::string>();
    const auto challengeBytes = base::fromHex(challenge);
    const auto signature = base::fromBase64(sig);
    const auto key = base::fromBase64(card->key);
    if (!challengeBytes || !signature || !key) return false;
    const std::string name = address.node ? *address.node : address.relay;
    const base::Bytes statement =
        base::concat({base::bytesOf(relay::wire::kRelayReached), *challengeBytes, base::bytesOf(name)});
    return NetCrypto::verify(*key, statement, *signature);
  } catch (...) {
    return false;
  }
}

}  // namespace net

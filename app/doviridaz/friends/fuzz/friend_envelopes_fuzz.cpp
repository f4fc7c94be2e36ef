// Feeds arbitrary bytes as friend and own-device envelopes: the body readers, the stored-record readers and
// a running friends service that takes them from a friend and from an own device. None may crash or hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "app/doviridaz/friends/friends.h"
#include "app/doviridaz/friends/friendship.h"
#include "app/doviridaz/friends/out_text.h"
#include "app/doviridaz/friends/own_copy.h"
#include "app/doviridaz/people/people_envelopes.h"
#include "base/main_loop.h"

namespace {

const std::string kFriend(32, 'a');
const std::string kMe(32, 'f');

struct Port : doviridaz::FriendsPort {
  bool internet() override { return true; }
  std::optional<net::Peer> peer(const std::string& id) const override {
    return net::Peer{id, base::Bytes(32, 1), std::nullopt, std::nullopt};
  }
  bool isMine(const net::Peer& p) const override { return p.id == kMe; }
  base::Task<std::vector<core::E2eState>> states() override {
    core::E2eState s;
    s.address = "@ann";
    s.state = "on";
    s.id = kFriend;
    s.friendState = "yes";
    co_return std::vector<core::E2eState>{s};
  }
  base::Task<bool> keepReadMark(std::string, std::int64_t) override { co_return true; }
  void give(const net::Envelope& e, const std::string& from) {
    received_.add(
        net::Received{net::Peer{from, base::Bytes(32, 1), std::nullopt, std::nullopt}, e, "hub", true, {}});
  }
};

struct World {
  World() : port(std::make_shared<Port>()), friends(port, clock) {
    base::runUntilDone(friends.start(nullptr));
  }
  base::FakeClock clock;
  std::shared_ptr<Port> port;
  doviridaz::Friends friends;
};

World& world() {
  static World w;
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)doviridaz::readOutTexts(text);
  if (auto value = base::parseOrderedJson(text)) (void)doviridaz::OwnCopy::fromJson(*value, 1);
  auto envelope = net::Envelope::decode(base::ByteView(data, size));
  if (!envelope) return 0;
  if (auto body = base::parseJson(base::compact(envelope->body()))) {
    (void)doviridaz::friendship::readDo(*body);
    (void)doviridaz::friendship::readText(*body);
    (void)doviridaz::MineText::read(*body);
    (void)doviridaz::PeopleEnvelopes::readAsk(*body, kFriend);
  }
  World& w = world();
  w.port->give(*envelope, size % 2 ? kMe : kFriend);
  base::drain();
  w.clock.advance(base::Millis(500));
  if (w.friends.seen().size() > doviridaz::Friends::maxSeen) std::abort();
  return 0;
}

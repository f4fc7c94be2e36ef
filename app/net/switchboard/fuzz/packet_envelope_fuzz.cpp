// Feeds arbitrary bytes to the packet reader, the part joiner and the envelope reader: none may crash,
// hang or hold more than its caps allow, however time moves between the parts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/net/switchboard/envelope.h"
#include "app/net/switchboard/packet.h"
#include "base/clock.h"

namespace {

base::FakeClock& fakeClock() {
  static base::FakeClock c;
  return c;
}

net::PartJoiner& joiner() {
  static net::PartJoiner j(fakeClock());
  return j;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const base::ByteView bytes(data, size);
  // Time moves between inputs as the last byte says (up to about a minute), so half-joined sets expire too.
  if (size > 0) fakeClock().advance(base::Millis(std::int64_t{data[size - 1]} * 250));
  if (auto packet = net::Packet::parse(bytes)) {
    const net::PartJoiner::Limits limits{size % 2 ? std::size_t(200) : std::size_t(61440), size % 2 ? 6 : 1};
    if (auto whole = joiner().add(*packet, limits)) {
      if (auto e = net::Envelope::decode(whole->body)) (void)e->encode();
    }
    if (joiner().bytesHeld() > 2 * 1024 * 1024 || joiner().openSets() > 64) std::abort();
  }
  if (auto e = net::Envelope::decode(bytes)) {
    auto again = net::Envelope::decode(e->encode());
    if (!again || again->id() != e->id() || again->body() != e->body()) std::abort();
  }
  return 0;
}

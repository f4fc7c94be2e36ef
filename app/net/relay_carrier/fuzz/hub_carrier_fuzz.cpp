// What a relay says to the app: control messages and frames over a signed-in link, with the carrier's clock
// moving as the input says and the link ending and coming back. The carrier has joined a room, watches
// accounts and waits for a packet's answer, so answers to all of those reach real state. Nothing may crash,
// leak or throw past the carrier.
#include <cstdint>
#include <memory>
#include <string>

#include "app/net/relay_carrier/hub_carrier.h"
#include "app/net/sealing/keys_signer.h"
#include "base/log.h"
#include "base/main_loop.h"

namespace {

class FuzzLink : public net::HubLink {
 public:
  void say(const net::HubMessage&) override {}
  base::Task<void> close() override {
    said_.close();
    co_return;
  }
  base::Stream<net::HubMessage>& said() override { return said_; }
  std::optional<int> closeCode() const override { return code; }
  bool isWebSocket() const override { return true; }

  void relay(net::HubMessage message) { said_.add(std::move(message)); }
  void end(int closeWith) {
    code = closeWith;
    said_.close();
  }
  std::optional<int> code;

 private:
  base::Stream<net::HubMessage> said_;
};

// The input read from the front: bytes, and pieces whose two-byte length comes first.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  base::Bytes piece() {
    std::size_t length = std::size_t{byte()} << 8;
    length |= byte();
    length = std::min(length, size_ - std::min(at_, size_));
    base::Bytes out(data_ + at_, data_ + at_ + length);
    at_ += length;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

std::shared_ptr<net::KeysSigner> signer() {
  static const auto made = std::make_shared<net::KeysSigner>(net::NetKeys::generate());
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    base::log::setSink([](base::log::Level, std::string_view, std::string_view) {});
    return true;
  }();
  (void)quiet;
  Input in(data, size);
  base::FakeClock clock;
  std::shared_ptr<FuzzLink> link;
  auto carrier = std::make_unique<net::HubCarrier>(
      signer(), "wss://relay.example/hub",
      [&link](const std::string&) -> base::Task<std::shared_ptr<net::HubLink>> {
        link = std::make_shared<FuzzLink>();
        co_return link;
      },
      clock);
  const std::string room(32, 'a');
  auto joined = carrier->join(room, std::string(64, 'b'));
  carrier->watch({std::string(32, 'c'), std::string(32, 'd')});
  carrier->start();
  base::drain();
  link->relay(
      base::Json{{"hello", std::string(64, '5')}, {"v2", true}, {"quiet", true}, {"react", true}}.dump());
  base::drain();
  link->relay(base::Json{{"ok", true}}.dump());
  base::drain();
  auto sent = carrier->send(net::Peer{std::string(32, 'c'), std::nullopt, std::nullopt, std::nullopt},
                            base::Bytes{1, 2, 3});
  base::drain();

  // Each step: bits 0-1 the action, the rest its size.
  while (!in.empty()) {
    const std::uint8_t op = in.byte();
    switch (op & 3) {
      case 0: {
        const base::Bytes text = in.piece();
        if (link) link->relay(std::string(text.begin(), text.end()));
        break;
      }
      case 1:
        if (link) link->relay(in.piece());
        break;
      case 2:
        // Up to about a minute, so answers time out, settling ends and redials come.
        clock.advance(base::Millis(std::int64_t{op >> 2} * 1000));
        break;
      case 3:
        // The relay ends the link, sometimes as "replaced by a newer connection".
        if (link) link->end(op & 4 ? 4409 : 1001);
        break;
    }
    base::drain();
  }
  carrier.reset();
  base::drain();
  return 0;
}

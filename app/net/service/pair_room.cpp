#include "app/net/service/pair_room.h"

#include "app/net/sealing/net_crypto.h"
#include "app/net/service/net.h"

namespace net {

void PairRoom::showCode(const std::string& code) {
  code_ = code;
  if (sent_ == code) return;
  if (say({{"t", "qr"}, {"url", code}})) sent_ = code;
}

void PairRoom::done() {
  code_.reset();
  say({{"t", "paired"}});
}

void PairRoom::close() {
  open_ = false;
  code_.reset();
  if (room_ && net_.hub()) net_.hub()->leave(*room_);
  room_.reset();
  key_.reset();
  sent_.reset();
  net_.want("gmpair", false).whenDone([] {});
}

bool PairRoom::say(const base::Json& message) {
  if (!room_ || !key_ || !net_.hub()) return false;
  try {
    const std::string text = message.dump();
    const base::Bytes sealed = NetCrypto::seal(
        *key_, base::ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    net_.hub()->sendRoom(*room_, sealed);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace net

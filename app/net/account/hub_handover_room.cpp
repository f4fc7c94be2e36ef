#include "app/net/account/hub_handover_room.h"

#include <stdexcept>

namespace net {
namespace {

// Not a coroutine: the call's default arguments are made outside any coroutine frame.
base::Task<std::vector<std::string>> joinOn(HubCarrier& carrier, const std::string& room,
                                            const std::string& token) {
  return carrier.join(room, token);
}

}  // namespace

base::Task<void> HubHandoverRoom::join(std::string room, std::string token) {
  if (want) want("signin", true);
  HubCarrier* carrier = nullptr;
  for (int i = 0; i < 40 && !left_; ++i) {
    carrier = carrierOf_ ? carrierOf_() : nullptr;
    if (carrier && carrier->state() == CarrierState::up) break;
    co_await base::sleep(base::Millis(250), clock_);
  }
  if (!carrier || left_) {
    leave();
    throw std::runtime_error("no relay");
  }
  carrier_ = carrier;
  room_ = room;
  sub_ = carrier->roomPackets().listen([this](const RoomPacket& p) {
    if (p.room == room_) heard_.add(p.bytes);
  });
  std::exception_ptr failed;
  try {
    // The carrier gives up on an unanswered join by itself, sooner than the 12 s a room may wait.
    base::Task<std::vector<std::string>> joining = joinOn(*carrier, room_, token);
    co_await joining;
  } catch (...) {
    failed = std::current_exception();
  }
  if (failed) {
    leave();
    std::rethrow_exception(failed);
  }
}

void HubHandoverRoom::leave() {
  if (left_) return;
  left_ = true;
  sub_.cancel();
  if (carrier_ && !room_.empty()) {
    try {
      carrier_->leave(room_);
    } catch (...) {
    }
  }
  carrier_ = nullptr;
  room_.clear();
  if (want) want("signin", false);
}

void HubHandoverRoom::say(base::ByteView bytes) {
  if (!carrier_ || room_.empty()) throw std::runtime_error("not in the room");
  carrier_->sendRoom(room_, bytes, false);
}

}  // namespace net

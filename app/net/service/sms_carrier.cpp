#include "app/net/service/sms_carrier.h"

#include <algorithm>
#include <cctype>

namespace net {

base::Task<void> NetGround::textSend(std::string, base::Bytes) {
  throw std::runtime_error("texting is not available here");
  co_return;
}

std::string SmsCarrier::about() const {
  return "As data texts over the phone network. Needs no internet and reaches a phone whose app is closed. "
         "Each one counts as a text on your plan, so only small things that matter go this way.";
}

CarrierTraits SmsCarrier::traits() const {
  CarrierTraits t;
  t.largest = largest;
  t.parts = 6;
  t.metered = true;
  t.acks = false;
  t.lastResort = true;
  return t;
}

bool SmsCarrier::isNumber(const std::string& text) {
  auto begin = std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
  auto end =
      std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) { return std::isspace(c); }).base();
  if (begin >= end) return false;
  if (*begin == '+') ++begin;
  if (begin == end) return false;
  int digits = 0;
  for (auto it = begin; it != end; ++it) {
    const char c = *it;
    if (c >= '0' && c <= '9')
      ++digits;
    else if (c != ' ' && c != '(' && c != ')' && c != '.' && c != '-')
      return false;
  }
  return digits > 6;
}

void SmsCarrier::setState(CarrierState state) {
  if (state_ == state) return;
  state_ = state;
  states_.add(state);
}

base::Task<void> SmsCarrier::start() {
  if (!incoming_.active())
    incoming_ = port_.texts().listen([this](const GroundText& text) {
      arrived_.add(Arrived{"sms", text.bytes, nullptr, std::nullopt, text.address, std::nullopt});
    });
  co_await look();
}

base::Task<void> SmsCarrier::look() {
  co_await base::boundTo(lifetime_);
  bool available = false;
  try {
    available = co_await port_.textsAvailable();
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
  problem_ = available ? std::nullopt : std::optional<std::string>(unavailable);
  setState(available ? CarrierState::up : CarrierState::down);
}

base::Task<void> SmsCarrier::stop() {
  incoming_.cancel();
  setState(CarrierState::off);
  co_return;
}

bool SmsCarrier::reaches(const Peer& peer) const {
  return state_ == CarrierState::up && peer.address && isNumber(*peer.address);
}

base::Task<Handed> SmsCarrier::send(Peer peer, base::Bytes bytes) {
  if (!peer.address || !isNumber(*peer.address)) throw CarrierError("no number is known for them");
  if (bytes.size() > largest) throw CarrierError("too long for a text");
  try {
    co_await port_.textSend(*peer.address, std::move(bytes));
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception& error) {
    throw CarrierError(std::string("the text could not be sent: ") + error.what());
  }
  co_return Handed::passed;
}

}  // namespace net

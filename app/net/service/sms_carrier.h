#pragma once

#include <string>

#include "app/net/service/net_ground.h"
#include "app/net/switchboard/carrier.h"

namespace net {

// Data texts over the phone network through the facade; on a desktop of its own texting is never
// available and the carrier stays down.
class SmsCarrier : public Carrier {
 public:
  explicit SmsCarrier(NetGround& port) : port_(port) {}

  std::string id() const override { return "sms"; }
  std::string name() const override { return "SMS"; }
  std::string about() const override;
  CarrierTraits traits() const override;
  CarrierState state() const override { return state_; }
  base::Stream<CarrierState>& stateChanges() override { return states_; }
  std::optional<std::string> problem() const override { return problem_; }
  base::Stream<Arrived>& arrived() override { return arrived_; }
  base::Task<void> start() override;
  base::Task<void> stop() override;
  base::Task<void> look();
  bool reaches(const Peer& peer) const override;
  base::Task<Handed> send(Peer peer, base::Bytes bytes) override;

  static bool isNumber(const std::string& text);
  static constexpr std::size_t largest = 133;
  static constexpr const char* unavailable =
      "This phone cannot send data texts now: no SIM, or SMS is not allowed for this app";

 private:
  void setState(CarrierState state);

  NetGround& port_;
  CarrierState state_ = CarrierState::off;
  std::optional<std::string> problem_;
  base::Stream<CarrierState> states_;
  base::Stream<Arrived> arrived_;
  base::Subscription incoming_;
  base::Lifetime lifetime_;
};

}  // namespace net

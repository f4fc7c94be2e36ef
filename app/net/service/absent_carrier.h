#pragma once

#include <memory>
#include <string>

#include "app/net/switchboard/carrier.h"

namespace net {

// A carrier this build does not have yet: always down, saying why, and refusing every packet.
class AbsentCarrier : public Carrier {
 public:
  AbsentCarrier(std::string id, std::string name, CarrierTraits traits, std::string problem);

  std::string id() const override { return id_; }
  std::string name() const override { return name_; }
  std::string about() const override { return problem_; }
  CarrierTraits traits() const override { return traits_; }
  CarrierState state() const override { return CarrierState::down; }
  base::Stream<CarrierState>& stateChanges() override { return states_; }
  std::optional<std::string> problem() const override { return problem_; }
  base::Stream<Arrived>& arrived() override { return arrived_; }
  base::Task<void> start() override { co_return; }
  base::Task<void> stop() override { co_return; }
  bool reaches(const Peer&) const override { return false; }
  base::Task<Handed> send(Peer peer, base::Bytes bytes) override;

  // The direct route, the local network and LoRa radios, as this build has them.
  static std::unique_ptr<AbsentCarrier> direct();
  static std::unique_ptr<AbsentCarrier> localNetwork();
  static std::unique_ptr<AbsentCarrier> lora();

  static constexpr const char* directMissing =
      "Direct can't start on this device: its core isn't in this build of the app, or couldn't be loaded "
      "here. The other routes work as before.";
  static constexpr const char* lanMissing =
      "The local network can't be used by this build of the app. The other routes work as before.";
  static constexpr const char* loraMissing =
      "LoRa radios can't be used by this build of the app. The other routes work as before.";

 private:
  std::string id_;
  std::string name_;
  CarrierTraits traits_;
  std::string problem_;
  base::Stream<CarrierState> states_;
  base::Stream<Arrived> arrived_;
};

}  // namespace net

#include "app/net/service/absent_carrier.h"

namespace net {

AbsentCarrier::AbsentCarrier(std::string id, std::string name, CarrierTraits traits, std::string problem)
    : id_(std::move(id)), name_(std::move(name)), traits_(traits), problem_(std::move(problem)) {}

base::Task<Handed> AbsentCarrier::send(Peer, base::Bytes) {
  throw CarrierError("not in this build");
  co_return Handed::passed;
}

std::unique_ptr<AbsentCarrier> AbsentCarrier::direct() {
  return std::make_unique<AbsentCarrier>("p2p", "Direct", CarrierTraits{}, directMissing);
}

std::unique_ptr<AbsentCarrier> AbsentCarrier::localNetwork() {
  return std::make_unique<AbsentCarrier>("lan", "Local network", CarrierTraits{}, lanMissing);
}

std::unique_ptr<AbsentCarrier> AbsentCarrier::lora() {
  CarrierTraits traits;
  traits.largest = 200;
  traits.parts = 6;
  traits.acks = false;
  return std::make_unique<AbsentCarrier>("lora", "LoRa", traits, loraMissing);
}

}  // namespace net

#include "app/net/service/net.h"

namespace net {

std::string Net::who(const Peer& peer) {
  if (peer.name && !peer.name->empty()) return *peer.name;
  if (peer.address && !peer.address->empty()) return *peer.address;
  return peer.id.substr(0, 6);
}

void Net::note(const std::string& text, std::optional<std::string> via) {
  events_.push_front(NetEvent{text, std::move(via), clock_.epochMs()});
  while (events_.size() > maxEvents)
    events_.pop_back();
  notify();
}

void Net::received(const Received& r) {
  if (r.envelope.kind() == "ping") note("A test came from " + who(r.peer), r.via);
  if (r.envelope.kind() == "loraHi") note(who(r.peer) + " is on LoRa", r.via);
  const auto receivers = receivers_;
  for (const auto& receiver : receivers)
    receiver(r);
}

base::Task<Delivery> Net::send(Peer peer, Envelope envelope, bool metered,
                               std::optional<std::set<std::string>> only, bool urgent) {
  if (!switchboard_) co_return Delivery{envelope.id(), std::nullopt, std::nullopt, false, {notSetUp}};
  Switchboard::SendOptions options;
  options.metered = metered;
  options.only = std::move(only);
  options.urgent = urgent;
  co_return co_await switchboard_->send(std::move(peer), std::move(envelope), std::move(options));
}

base::Task<RouteTest> Net::test(Peer peer, std::optional<std::string> route) {
  co_await base::boundTo(lifetime_);
  const base::Millis began = clock_.now();
  std::optional<std::set<std::string>> only;
  if (route) only = std::set<std::string>{*route};
  const Delivery delivery = co_await send(peer, Envelope("ping"), route == "sms", only);
  const base::Millis took = clock_.now() - began;
  const std::string label = who(peer);
  std::string text;
  if (!delivery.via) {
    std::string reasons;
    for (const auto& reason : delivery.reasons)
      reasons += (reasons.empty() ? "" : "; ") + reason;
    text = "A test to " + label + " could not be sent: " + reasons;
  } else if (delivery.acked) {
    text = "A test reached " + label + " in " + std::to_string(took.count()) + " ms";
  } else if (delivery.handed == Handed::held) {
    text = "A test is kept for " + label + ", who is away";
  } else {
    text = "A test was sent to " + label;
  }
  note(text, delivery.via);
  co_return RouteTest{delivery, took};
}

}  // namespace net

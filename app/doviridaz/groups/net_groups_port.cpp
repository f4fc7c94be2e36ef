#include "app/doviridaz/groups/net_groups_port.h"

#include "base/log.h"

namespace doviridaz {

NetGroupsPort::NetGroupsPort(std::filesystem::path path, Own own, MemberOf memberOf, net::Net& net,
                             core::Sms& sms, Friends& friends)
    : GroupsFile(std::move(path), std::move(own), std::move(memberOf)),
      net_(net),
      sms_(sms),
      friends_(friends) {
  net_.addReceiver([this, alive = std::weak_ptr<void>(lifetime_.token())](const net::Received& r) {
    if (alive.expired() || !r.sealed || r.envelope.kind() != "group") return;
    const auto body = base::parseJson(base::compact(r.envelope.body()));
    if (!body) return;
    received_.add(GroupReceived{r.peer.id, *body, r.envelope.at()});
  });
  changes_ = net_.changes().listen([this](int) { routes_.add(0); });
}

net::Envelope NetGroupsPort::envelopeOf(const GroupEnvelopeOut& out, bool ack) {
  net::Envelope::Options options;
  options.ack = ack;
  options.at = out.at;
  options.body = out.body;
  if (!out.id.empty()) options.id = out.id;
  return net::Envelope("group", std::move(options));
}

bool NetGroupsPort::knownPeer(const std::string& id) const {
  const auto peer = net_.byId(id);
  return peer && peer->key.has_value();
}

base::Task<GroupDelivery> NetGroupsPort::send(std::string peerId, GroupEnvelopeOut envelope) {
  net::Switchboard* board = net_.switchboard();
  const auto peer = net_.byId(peerId);
  if (!board || !peer) co_return GroupDelivery{};
  net::Envelope out = envelopeOf(envelope, true);
  const net::Delivery d = co_await board->send(*peer, std::move(out));
  co_return GroupDelivery{d.via.has_value(), d.via.has_value() && !d.acked && d.handed == net::Handed::held};
}

base::Task<bool> NetGroupsPort::sendDirect(std::string peerId, GroupEnvelopeOut envelope, bool ack) {
  net::Switchboard* board = net_.switchboard();
  const auto peer = net_.byId(peerId);
  if (!board || !peer) co_return false;
  net::Envelope out = envelopeOf(envelope, ack);
  const net::Delivery d = co_await board->send(*peer, std::move(out));
  co_return d.via.has_value();
}

void NetGroupsPort::wake(const std::string& peerId) {
  const auto peer = net_.byId(peerId);
  if (peer) friends_.wake(*peer).whenDone([] {});
}

bool NetGroupsPort::hereNow(const std::string& id) const {
  const auto presence = net_.presenceOfId(id);
  return presence && presence->online;
}

base::Task<void> NetGroupsPort::note(std::string groupId, std::string text) {
  co_await sms_.groupNote(std::move(groupId), std::move(text));
}

base::Task<void> NetGroupsPort::storeIn(std::string groupId, std::string from, std::string text,
                                        std::int64_t at) {
  co_await sms_.groupTextIn(std::move(groupId), std::move(from), std::move(text), at);
}

base::Task<std::int64_t> NetGroupsPort::storeOut(std::string groupId, std::string text) {
  co_return co_await sms_.groupTextOut(std::move(groupId), std::move(text));
}

base::Task<void> NetGroupsPort::rowState(std::int64_t row, std::string state) {
  co_await sms_.groupTextState(row, std::move(state));
}

}  // namespace doviridaz

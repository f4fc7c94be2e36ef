#include "app/doviridaz/people/net_people_link.h"

namespace doviridaz {

NetPeopleLink::NetPeopleLink(net::Net& net, Buddies& buddies, std::shared_ptr<FriendRequestsPort> port)
    : net_(net), buddies_(buddies), port_(std::move(port)) {}

base::Task<bool> NetPeopleLink::send(std::string id, std::string kind, base::OrderedJson body, bool sealed) {
  co_return co_await port_->send(std::move(id), std::move(kind), std::move(body), sealed);
}

base::Task<bool> NetPeopleLink::sendMine(std::string kind, base::OrderedJson body, bool keep) {
  if (!net_.started()) co_return false;
  net::Envelope::Options options;
  options.body = std::move(body);
  net::Envelope envelope(std::move(kind), std::move(options));
  // Kept envelopes wait in the room for devices that are away; the others reach only those present.
  const std::string mode = keep ? "kept" : "live";
  const net::Delivery delivery = co_await net_.sendMine(std::move(envelope), mode);
  co_return delivery.via.has_value();
}

base::Task<void> NetPeopleLink::askPhone(base::OrderedJson request) {
  (void)co_await port_->owner(base::Json::parse(request.dump()));
}

}  // namespace doviridaz

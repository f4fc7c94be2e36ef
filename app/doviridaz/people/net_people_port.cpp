#include "app/doviridaz/people/net_people_port.h"

#include "base/failure.h"
#include "base/text.h"

namespace doviridaz {

NetPeoplePort::NetPeoplePort(net::Net& net, Buddies& buddies, std::function<std::optional<OwnAccount>()> own)
    : net_(net), own_(std::move(own)) {
  people_ = buddies.listen([this] {
    if (net_.started()) net_.refresh().whenDone([] {});
  });
}

base::OrderedJson NetPeoplePort::profile() const {
  base::OrderedJson body = base::OrderedJson::object();
  auto own = me();
  if (own && own->username) body["u"] = *own->username;
  return body;
}

base::Task<std::optional<FoundAccount>> NetPeoplePort::whois(std::string name) {
  std::string wanted = base::asciiLower(base::trimmed(name));
  if (wanted.starts_with("@")) wanted.erase(0, 1);
  net::HubCarrier* hub = net_.hub();
  const std::string unreachable =
      "The relay server can't be reached right now, so @" + wanted + " can't be looked up. Try again soon.";
  if (!hub) throw zelko::Failure(unreachable);
  auto answer = std::make_shared<base::Completer<base::Json>>();
  base::Subscription listening = hub->handles().listen([answer, wanted](const base::Json& m) {
    if (answer->isCompleted()) return;
    const std::string dir = base::readString(m, "dir");
    if ((dir == "whois" && base::readString(m, "name") == wanted) ||
        (dir == "err" && base::readString(m, "about") == "whois")) {
      answer->complete(m);
    }
  });
  if (!hub->sayHandles(base::Json{{"dir", "whois"}, {"name", wanted}})) throw zelko::Failure(unreachable);
  base::Json said;
  try {
    base::Task<base::Json> waiting = answer->task();
    base::Task<base::Json> limited = base::timeout(waiting, whoisWait);
    said = co_await limited;
  } catch (const base::TimeoutError&) {
    if (!answer->isCompleted()) answer->complete(base::Json());
    throw zelko::Failure(unreachable);
  }
  const std::string err = base::readString(said, "err");
  if (!err.empty()) throw zelko::Failure(err);
  if (said.contains("none")) co_return std::nullopt;
  FoundAccount found;
  found.id = base::readString(said, "id");
  found.key = base::readString(said, "key");
  if (found.id.empty() || found.key.empty()) co_return std::nullopt;
  co_return found;
}

base::Task<bool> NetPeoplePort::send(std::string id, std::string kind, base::OrderedJson body, bool sealed) {
  net::Switchboard* board = net_.switchboard();
  if (!board) co_return false;
  auto known = net_.byId(id);
  net::Peer peer = known ? *known : net::Peer{id, std::nullopt, std::nullopt, std::nullopt};
  net::Envelope::Options o;
  o.body = std::move(body);
  net::Switchboard::SendOptions options;
  options.sealed = sealed;
  options.only = std::set<std::string>{"hub"};
  const net::Delivery delivery =
      co_await board->send(std::move(peer), net::Envelope(std::move(kind), std::move(o)), std::move(options));
  co_return delivery.via.has_value();
}

}  // namespace doviridaz

#include "app/doviridaz/friends/net_friends_port.h"

#include "app/doviridaz/friends/friendship.h"
#include "app/doviridaz/typing/typing.h"
#include "app/net/relays/relay_check.h"

namespace doviridaz {

std::vector<core::E2eState> peopleStates(const std::vector<Buddy>& people) {
  std::vector<core::E2eState> out;
  for (const auto& person : people) {
    if (person.key.empty() || person.username.empty() || person.state == "blocked") continue;
    core::E2eState state;
    state.address = "@" + person.username;
    state.state = "on";
    state.hasZelko = true;
    state.id = person.id;
    state.others = person.formerIds;
    // Requests between usernames are the people service's; a conversation is a friendship only once the
    // person is one, so no "friend" word ever runs ahead of the people store.
    if (person.state == "yes") state.friendState = "yes";
    out.push_back(std::move(state));
  }
  return out;
}

NetFriendsPort::NetFriendsPort(net::Net& net, core::Sms& sms, Buddies& buddies)
    : net_(net), sms_(sms), buddies_(buddies) {
  net_.addReceiver([this, alive = std::weak_ptr<void>(lifetime_.token())](const net::Received& r) {
    if (alive.expired()) return;
    if (listened_) {
      received_.add(r);
      return;
    }
    early_.push_back(r);
    while (early_.size() > maxEarly)
      early_.pop_front();
  });
  netChanges_ = net_.changes().listen([this](int) {
    follow();
    changes_.add(0);
  });
  people_ = buddies_.listen([this] { changes_.add(0); });
}

NetFriendsPort::~NetFriendsPort() = default;

base::Stream<net::Received>& NetFriendsPort::received() {
  if (!listened_) {
    listened_ = true;
    // The first listener subscribes right after this call; what came before it follows in order.
    base::post([this, alive = std::weak_ptr<void>(lifetime_.token())] {
      if (alive.expired()) return;
      auto early = std::move(early_);
      early_.clear();
      for (auto& r : early)
        received_.add(std::move(r));
    });
  }
  return received_;
}

base::Stream<std::string>& NetFriendsPort::acked() {
  follow();
  return acked_;
}

void NetFriendsPort::follow() {
  net::Switchboard* now = net_.switchboard();
  if (now == followed_) return;
  ackSub_.cancel();
  followed_ = now;
  if (now) ackSub_ = now->acked().listen([this](const std::string& id) { acked_.add(id); });
}

bool NetFriendsPort::internet() {
  follow();
  if (!net_.switchboard() || !net_.on()) return false;
  for (net::Carrier* carrier : net_.carriers()) {
    if (!carrier->traits().metered && carrier->state() == net::CarrierState::up) return true;
  }
  return false;
}

base::Task<bool> NetFriendsPort::probe() {
  const net::RelayCheck check = co_await net::checkRelay(net_.hubUrl());
  co_return check.ok();
}

bool NetFriendsPort::isMine(const net::Peer& peer) const {
  return net_.myId() && peer.id == *net_.myId() && peer.key.has_value();
}

bool NetFriendsPort::online(const std::string& id) const {
  auto presence = net_.presenceOfId(id);
  return presence && presence->online;
}

bool NetFriendsPort::waitingAtRelay(const std::string& id) const {
  return net_.hub() && net_.hub()->waiting().contains(id);
}

base::Task<net::Delivery> NetFriendsPort::send(net::Peer peer, net::Envelope envelope, FriendSend how) {
  net::Switchboard* board = net_.switchboard();
  if (!board) co_return net::Delivery{envelope.id(), std::nullopt, std::nullopt, false, {net::Net::notSetUp}};
  net::Switchboard::SendOptions options;
  options.metered = how.metered;
  options.only = how.only;
  options.sealed = how.sealed;
  co_return co_await board->send(std::move(peer), std::move(envelope), std::move(options));
}

base::Task<net::Delivery> NetFriendsPort::sendMine(net::Envelope envelope, std::string tag, bool hubOnly,
                                                   bool relay) {
  co_return co_await net_.sendMine(std::move(envelope), std::move(tag), hubOnly, relay);
}

base::Task<std::int64_t> NetFriendsPort::storeOut(std::string address, std::string text, std::int64_t at,
                                                  std::string mid, std::optional<std::string> state) {
  co_return co_await sms_.netTextOut(std::move(address), std::move(text), at, std::move(mid),
                                     std::move(state));
}

base::Task<void> NetFriendsPort::rowState(std::int64_t row, std::string state) {
  co_await sms_.netTextState(row, std::move(state));
}

base::Task<void> NetFriendsPort::dropRow(std::int64_t row) {
  co_await sms_.netTextDrop(row);
}

base::Task<std::optional<std::int64_t>> NetFriendsPort::storeIn(std::string address, std::string text,
                                                                std::int64_t at, std::string mid,
                                                                bool fresh) {
  co_return co_await sms_.netTextIn(std::move(address), std::move(text), at, fresh, std::move(mid));
}

base::Task<std::vector<core::E2eState>> NetFriendsPort::states() {
  std::vector<core::E2eState> list;
  try {
    list = co_await sms_.e2eList();
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception&) {
    // A backend without sealing states still has the people store's conversations.
  }
  std::set<std::string> keys;
  for (const auto& state : list)
    keys.insert(friendship::digits(state.address));
  const auto people = buddies_.people();
  for (auto& state : peopleStates(*people)) {
    // The people store holds username friendships: its word replaces whatever the facade had.
    const auto key = friendship::digits(state.address);
    if (keys.contains(key)) {
      std::erase_if(list, [&](const core::E2eState& s) { return friendship::digits(s.address) == key; });
    }
    list.push_back(std::move(state));
  }
  co_return list;
}

base::Task<void> NetFriendsPort::setFriend(std::string address, std::string state) {
  // Username friendships live in the people store and change through its requests.
  if (address.starts_with("@") && buddies_.byAddress(address)) co_return;
  co_await sms_.friendSet(std::move(address), std::move(state));
}

base::Task<std::optional<core::E2eState>> NetFriendsPort::offerKeys(std::string address) {
  co_return co_await sms_.e2eOffer(std::move(address));
}

base::Task<std::optional<std::map<std::string, std::int64_t>>> NetFriendsPort::readMarks() {
  co_return co_await sms_.netReadMarks();
}

base::Task<bool> NetFriendsPort::keepReadMark(std::string address, std::int64_t at) {
  co_return co_await sms_.netReadKeep(std::move(address), at);
}

void NetFriendsPort::typing(const std::string& address, const std::string& id, bool on, std::int64_t at) {
  Typing::instance().heard(Typing::friendChat(address), id, on, at);
}

base::Task<std::vector<PastConversation>> NetFriendsPort::history(std::optional<std::int64_t> since,
                                                                  std::optional<std::int64_t> before) {
  const std::vector<base::Json> list = co_await sms_.netHistory(before, since);
  co_return history::heldIn(base::Json(list));
}

base::Task<void> NetFriendsPort::keepHistory(std::string address, std::vector<PastRow> rows,
                                             std::optional<std::int64_t> readAt) {
  co_await sms_.netHistoryKeep(std::move(address), history::rowsOf(rows), readAt);
}

std::optional<std::pair<std::string, std::string>> NetFriendsPort::thisDevice() const {
  return own.here ? own.here() : std::nullopt;
}

base::Task<std::optional<std::string>> NetFriendsPort::vouch(std::string device, std::string hub) {
  if (device.empty() || hub.empty() || !own.vouch) co_return std::nullopt;
  co_return co_await own.vouch(std::move(device), std::move(hub));
}

base::Task<std::optional<std::vector<std::string>>> NetFriendsPort::listedDevices() {
  if (!own.listed) co_return std::nullopt;
  co_return co_await own.listed();
}

}  // namespace doviridaz

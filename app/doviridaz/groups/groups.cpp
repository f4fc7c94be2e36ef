#include "app/doviridaz/groups/groups.h"

#include <algorithm>
#include <set>

#include "app/net/sealing/net_crypto.h"
#include "base/failure.h"
#include "base/text.h"

namespace doviridaz {
namespace {

constexpr const char* kNotIn = "Not in that group";
constexpr const char* kOnlyAdmin = "Only an admin of the group can change it";
constexpr const char* kTooMany = "A group can have 50 people";
constexpr const char* kNobody = "A group needs someone in it";

std::string inQuotes(const std::string& text) {
  return "\"" + text + "\"";
}

std::vector<GroupEntry> entriesOf(const Group& group) {
  std::vector<GroupEntry> out;
  for (const auto& m : group.members)
    out.push_back(GroupEntry{m.id, m.key, m.address});
  return out;
}

std::vector<std::string> adminsOf(const Group& group) {
  std::vector<std::string> out;
  for (const auto& m : group.members)
    if (m.admin) out.push_back(m.id);
  return out;
}

std::vector<std::string> otherIds(const Group& group) {
  std::vector<std::string> out;
  for (const auto& m : group.others())
    out.push_back(m.id);
  return out;
}

base::OrderedJson withoutId(base::OrderedJson state) {
  state.erase("id");
  return state;
}

std::string adminWords(const std::string& who, const std::string& label, bool admin) {
  if (admin) return who + " made " + label + " an admin";
  return label + " is no longer an admin";
}

}  // namespace

Groups::Groups(std::shared_ptr<GroupsPort> port, base::Clock& clock)
    : port_(std::move(port)), clock_(clock) {}

base::Task<void> Groups::start() {
  if (started_) co_return;
  started_ = true;
  if (auto* stream = port_->received())
    receivedSub_ = stream->listen([this](const GroupReceived& received) { heard(received); });
  co_await refresh();
  try {
    auto text = port_->owed();
    if (text && !text->empty()) {
      auto list = base::parseJson(*text);
      if (list && list->is_array()) {
        std::vector<GroupOwed> read;
        for (const auto& entry : *list)
          if (auto owed = GroupOwed::fromJson(entry)) read.push_back(std::move(*owed));
        owed_ = std::move(read);
      }
    }
  } catch (const std::exception&) {
    // Nothing owed is kept then; the next change owes afresh.
  }
  if (auto* stream = port_->routesChanged())
    routesSub_ = stream->listen([this](const int&) { routesChanged(); });
  co_await settleOwed();
}

std::vector<Group> Groups::all() const {
  std::vector<Group> out;
  for (const auto& [id, group] : groups_)
    out.push_back(group);
  return out;
}

std::optional<Group> Groups::of(const std::string& id) const {
  auto it = groups_.find(id);
  if (it == groups_.end()) return std::nullopt;
  return it->second;
}

std::optional<Group> Groups::ofThread(std::int64_t thread) const {
  for (const auto& [id, group] : groups_)
    if (group.thread == thread) return group;
  return std::nullopt;
}

base::Task<void> Groups::refresh() {
  try {
    auto list = co_await port_->groups();
    std::map<std::string, Group> read;
    for (auto& group : list)
      read[group.id] = std::move(group);
    groups_ = std::move(read);
  } catch (const std::exception&) {
    // The groups as last read stay.
  }
  notifyListeners();
}

base::Task<Group> Groups::keep(base::OrderedJson state) {
  Group group = co_await port_->save(std::move(state));
  groups_[group.id] = group;
  notifyListeners();
  co_return group;
}

void Groups::heard(const GroupReceived& received) {
  inbox_.push_back(received);
  if (!handling_) handleAll();
}

base::Task<void> Groups::handleAll() {
  // One envelope at a time: a state is checked against the group as the previous envelope left it, so of
  // two states of one version only the first to arrive is taken.
  handling_ = true;
  while (!inbox_.empty()) {
    GroupReceived next = std::move(inbox_.front());
    inbox_.pop_front();
    co_await handle(std::move(next));
  }
  handling_ = false;
}

base::Task<void> Groups::handle(GroupReceived received) {
  try {
    auto envelope = GroupEnvelope::read(received.body);
    if (!envelope) co_return;
    if (envelope->what == "state") {
      if (!envelope->state) co_return;
      co_await onState(envelope->g, received.from, *envelope->state);
    } else if (envelope->what == "text") {
      auto group = of(envelope->g);
      if (!group || group->gone || !envelope->text || !group->member(received.from)) co_return;
      co_await port_->storeIn(envelope->g, received.from, *envelope->text, received.at);
    } else if (envelope->what == "leave") {
      co_await onLeft(envelope->g, received.from);
    } else if (envelope->what == "typing") {
      auto group = of(envelope->g);
      if (!group || group->gone || !group->member(received.from)) co_return;
      port_->typingHeard(envelope->g, received.from, envelope->on, received.at);
    }
  } catch (const std::exception&) {
    // One envelope that cannot be handled changes nothing else.
  }
}

base::Task<void> Groups::onState(std::string groupId, std::string from, ReceivedGroupState state) {
  auto ownId = port_->ownId();
  if (!ownId || !isGroupId(groupId)) co_return;
  if (state.members.empty() || state.members.size() > kMostPeople) co_return;
  if (!state.hasAdmin(from) || !state.hasMember(from)) co_return;
  auto old = of(groupId);
  const bool listed = state.hasMember(*ownId);
  const bool live = old && !old->gone;
  if (!live) {
    if (!listed || !port_->isFriend(from)) co_return;
  } else {
    const GroupMember* sender = old->member(from);
    // Equal versions are never taken: of two admins' changes from one version, the first to arrive holds.
    if (!sender || !sender->admin || old->v >= state.v) co_return;
  }
  for (auto& entry : state.members) {
    if (entry.i != from || !entry.a.empty()) continue;
    if (auto address = port_->addressOf(from)) {
      entry.a = *address;
    } else if (const GroupMember* known = old ? old->member(from) : nullptr) {
      entry.a = known->address;
    }
  }

  if (listed) {
    base::OrderedJson kept = base::OrderedJson::object();
    kept["id"] = groupId;
    kept["name"] = state.name;
    kept["v"] = state.v;
    base::OrderedJson members = base::OrderedJson::array();
    for (const auto& e : state.members)
      members.push_back(base::OrderedJson{{"i", e.i}, {"k", e.k}, {"a", e.a}});
    kept["members"] = std::move(members);
    kept["admins"] = base::OrderedJson(state.admins);
    Group group = co_await keep(std::move(kept));
    const GroupMember* senderEntry = group.member(from);
    const std::string who = senderEntry ? senderEntry->label() : "Someone";
    std::vector<std::string> notes;
    if (live) {
      if (group.name != old->name)
        notes.push_back(group.name.empty() ? who + " removed the group's name"
                                           : who + " named the group " + inQuotes(group.name));
      for (const auto& m : group.members)
        if (!old->member(m.id)) notes.push_back(who + " added " + m.label());
      for (const auto& m : old->members)
        if (!group.member(m.id)) notes.push_back(who + " removed " + m.label());
      for (const auto& m : group.members)
        if (const GroupMember* before = old->member(m.id); before && before->admin != m.admin)
          notes.push_back(adminWords(who, m.label(), m.admin));
    } else {
      port_->playSound();
      notes.push_back(group.name.empty() ? who + " added you to a group"
                                         : who + " added you to " + inQuotes(group.name));
    }
    for (auto& text : notes)
      co_await port_->note(groupId, std::move(text));
    co_return;
  }
  Group::StateChanges changes;
  changes.gone = true;
  changes.v = state.v;
  base::OrderedJson goneState = old->state(changes);
  const GroupMember* sender = old->member(from);
  std::string text = (sender ? sender->label() : std::string("An admin")) + " removed you";
  co_await keep(std::move(goneState));
  co_await port_->note(groupId, std::move(text));
}

base::Task<void> Groups::onLeft(std::string groupId, std::string from) {
  auto group = of(groupId);
  if (!group || group->gone || !group->member(from)) co_return;
  std::vector<GroupEntry> members;
  for (const auto& e : entriesOf(*group))
    if (e.i != from) members.push_back(e);
  std::vector<std::string> admins;
  for (const auto& a : adminsOf(*group))
    if (a != from) admins.push_back(a);
  if (admins.empty() && !members.empty()) {
    // Every member's copy picks the same new admin without talking: the smallest id.
    auto smallest = std::min_element(members.begin(), members.end(),
                                     [](const GroupEntry& a, const GroupEntry& b) { return a.i < b.i; });
    admins.push_back(smallest->i);
  }
  Group::StateChanges changes;
  changes.members = std::move(members);
  changes.admins = std::move(admins);
  base::OrderedJson state = group->state(changes);
  std::string text = group->member(from)->label() + " left";
  co_await keep(std::move(state));
  co_await port_->note(groupId, std::move(text));
}

const Group& Groups::mine(const std::string& id) const {
  auto it = groups_.find(id);
  if (it == groups_.end() || it->second.gone) throw zelko::Failure(kNotIn);
  return it->second;
}

const Group& Groups::asAdmin(const std::string& id) const {
  const Group& group = mine(id);
  if (!group.amAdmin()) throw zelko::Failure(kOnlyAdmin);
  return group;
}

GroupEnvelopeOut Groups::envelope(base::OrderedJson body) const {
  GroupEnvelopeOut out;
  out.id = net::NetCrypto::hex(net::NetCrypto::randomBytes(8));
  out.at = now();
  out.body = std::move(body);
  return out;
}

base::Task<Group> Groups::create(std::string name, std::vector<std::string> addresses) {
  if (addresses.empty()) throw zelko::Failure(kNobody);
  if (addresses.size() + 1 > kMostPeople) throw zelko::Failure(kTooMany);
  std::string id = net::NetCrypto::hex(net::NetCrypto::randomBytes(16));
  std::string trimmedName(base::trimmed(name));
  auto state = co_await port_->draft(id, trimmedName, std::move(addresses));
  Group group = co_await keep(std::move(state));
  std::string text =
      trimmedName.empty() ? "You made the group" : "You made the group " + inQuotes(trimmedName);
  co_await port_->note(group.id, std::move(text));
  co_await tell(group, otherIds(group));
  co_return group;
}

base::Task<void> Groups::add(std::string id, std::string address) {
  Group group = asAdmin(id);
  if (group.members.size() >= kMostPeople) throw zelko::Failure(kTooMany);
  auto entry = co_await port_->member(address);
  GroupEntry added{entry.value("i", ""), entry.value("k", ""), entry.value("a", "")};
  if (added.i.empty() || group.member(added.i)) co_return;
  auto members = entriesOf(group);
  members.push_back(added);
  Group::StateChanges changes;
  changes.members = std::move(members);
  changes.v = group.v + 1;
  base::OrderedJson state = group.state(changes);
  Group kept = co_await keep(std::move(state));
  const GroupMember* member = kept.member(added.i);
  std::string text = "You added " + (member ? member->label() : address);
  co_await port_->note(id, std::move(text));
  co_await tell(kept, otherIds(kept));
}

base::Task<void> Groups::remove(std::string id, std::string memberId) {
  Group group = asAdmin(id);
  const GroupMember* member = group.member(memberId);
  if (!member || member->me) co_return;
  const std::string label = member->label();
  std::vector<GroupEntry> members;
  for (const auto& e : entriesOf(group))
    if (e.i != memberId) members.push_back(e);
  std::vector<std::string> admins;
  for (const auto& a : adminsOf(group))
    if (a != memberId) admins.push_back(a);
  Group::StateChanges changes;
  changes.members = std::move(members);
  changes.admins = std::move(admins);
  changes.v = group.v + 1;
  base::OrderedJson state = group.state(changes);
  Group kept = co_await keep(std::move(state));
  std::string text = "You removed " + label;
  co_await port_->note(id, std::move(text));
  auto told = otherIds(kept);
  told.push_back(memberId);
  co_await tell(kept, std::move(told));
}

base::Task<void> Groups::setAdmin(std::string id, std::string memberId, bool admin) {
  Group group = asAdmin(id);
  const GroupMember* member = group.member(memberId);
  if (!member || member->me || member->admin == admin) co_return;
  const std::string label = member->label();
  auto admins = adminsOf(group);
  if (admin) {
    admins.push_back(memberId);
  } else {
    std::erase(admins, memberId);
  }
  Group::StateChanges changes;
  changes.admins = std::move(admins);
  changes.v = group.v + 1;
  base::OrderedJson state = group.state(changes);
  Group kept = co_await keep(std::move(state));
  std::string text = adminWords("You", label, admin);
  co_await port_->note(id, std::move(text));
  co_await tell(kept, otherIds(kept));
}

base::Task<void> Groups::rename(std::string id, std::string name) {
  Group group = asAdmin(id);
  std::string trimmedName(base::trimmed(name));
  if (trimmedName == group.name) co_return;
  Group::StateChanges changes;
  changes.name = trimmedName;
  changes.v = group.v + 1;
  base::OrderedJson state = group.state(changes);
  Group kept = co_await keep(std::move(state));
  std::string text =
      trimmedName.empty() ? "You removed the group's name" : "You named the group " + inQuotes(trimmedName);
  co_await port_->note(id, std::move(text));
  co_await tell(kept, otherIds(kept));
}

base::Task<void> Groups::leave(std::string id) {
  Group group = mine(id);
  std::vector<base::Task<bool>> sends;
  for (const auto& m : group.others()) {
    if (!port_->knownPeer(m.id)) continue;
    base::OrderedJson body{{"g", id}, {"do", "leave"}};
    GroupEnvelopeOut out = envelope(std::move(body));
    sends.push_back(port_->sendDirect(m.id, std::move(out), true));
  }
  for (auto& send : sends) {
    try {
      co_await send;
    } catch (const std::exception&) {
      // Leaving is told once; a member who missed it still drops this user with the next state.
    }
  }
  Group::StateChanges changes;
  changes.gone = true;
  base::OrderedJson state = group.state(changes);
  co_await keep(std::move(state));
  std::string text = "You left the group";
  co_await port_->note(id, std::move(text));
}

base::Task<GroupDelivery> Groups::trySend(std::string peerId, GroupEnvelopeOut envelope) {
  try {
    co_return co_await port_->send(std::move(peerId), std::move(envelope));
  } catch (const std::exception&) {
    co_return GroupDelivery{};
  }
}

base::Task<void> Groups::tell(Group group, std::vector<std::string> ids) {
  const base::OrderedJson state = withoutId(group.state());
  std::set<std::string> seen;
  std::vector<std::pair<GroupOwed, base::Task<GroupDelivery>>> sends;
  for (const auto& id : ids) {
    if (!seen.insert(id).second || !port_->knownPeer(id)) continue;
    base::OrderedJson body{{"g", group.id}, {"do", "state"}, {"s", state}};
    GroupEnvelopeOut out = envelope(std::move(body));
    GroupOwed owed{group.id, id, out.id, out.at, std::nullopt};
    sends.emplace_back(std::move(owed), trySend(id, std::move(out)));
  }
  std::vector<GroupOwed> owing;
  for (auto& [owed, send] : sends) {
    GroupDelivery delivery = co_await send;
    if (!delivery.taken) {
      owing.push_back(owed);
    } else if (delivery.held) {
      port_->wake(owed.to);
    }
  }
  if (!owing.empty()) owe(owing);
}

base::Task<bool> Groups::sendText(std::string id, std::string text) {
  auto group = of(id);
  if (!started_ || !group || group->gone || !port_->internet()) co_return false;
  const std::int64_t row = co_await port_->storeOut(id, text);
  auto others = group->others();
  bool reached = others.empty();
  std::vector<std::pair<GroupOwed, base::Task<GroupDelivery>>> sends;
  for (const auto& m : others) {
    if (!port_->knownPeer(m.id)) continue;
    base::OrderedJson body{{"g", id}, {"do", "text"}, {"t", text}};
    GroupEnvelopeOut out = envelope(std::move(body));
    GroupOwed owed{id, m.id, out.id, out.at, text};
    sends.emplace_back(std::move(owed), trySend(m.id, std::move(out)));
  }
  std::vector<GroupOwed> owing;
  for (auto& [owed, send] : sends) {
    GroupDelivery delivery = co_await send;
    if (!delivery.taken) {
      owing.push_back(owed);
      continue;
    }
    reached = true;
    if (delivery.held) port_->wake(owed.to);
  }
  std::string rowState = reached ? "sent" : "failed";
  co_await port_->rowState(row, std::move(rowState));
  // A text nobody took shows as failed and is not owed: the user sees it and can send it again.
  if (reached && !owing.empty()) owe(owing);
  co_return true;
}

base::Task<void> Groups::sendTyping(std::string id, bool on) {
  auto group = of(id);
  if (!started_ || !group || group->gone || !port_->internet()) co_return;
  std::vector<base::Task<bool>> sends;
  for (const auto& m : group->others()) {
    if (!port_->knownPeer(m.id) || !port_->hereNow(m.id)) continue;
    base::OrderedJson body{{"g", id}, {"do", "typing"}, {"on", on}};
    GroupEnvelopeOut out = envelope(std::move(body));
    sends.push_back(port_->sendDirect(m.id, std::move(out), false));
  }
  for (auto& send : sends) {
    try {
      co_await send;
    } catch (const std::exception&) {
      // Typing is a hint; a lost one is replaced by the next.
    }
  }
}

void Groups::owe(const std::vector<GroupOwed>& entries) {
  for (const auto& entry : entries) {
    // Only the newest state is owed to a member.
    if (!entry.t)
      std::erase_if(owed_, [&](const GroupOwed& o) { return !o.t && o.g == entry.g && o.to == entry.to; });
    owed_.push_back(entry);
  }
  if (owed_.size() > kMostOwed) owed_.erase(owed_.begin(), owed_.begin() + (owed_.size() - kMostOwed));
  keepOwed();
}

void Groups::keepOwed() {
  base::OrderedJson list = base::OrderedJson::array();
  for (const auto& entry : owed_)
    list.push_back(entry.toJson());
  try {
    port_->keepOwed(base::compact(list));
  } catch (const std::exception&) {
    // Still owed in memory; kept with the next change.
  }
}

base::Task<void> Groups::settleOwed() {
  if (settling_ || !started_ || owed_.empty() || !port_->internet()) co_return;
  settling_ = true;
  const std::size_t before = owed_.size();
  try {
    const std::vector<GroupOwed> pass = owed_;
    std::set<std::string> skip;
    for (const auto& entry : pass) {
      auto still = std::find(owed_.begin(), owed_.end(), entry);
      if (still == owed_.end()) continue;
      auto group = of(entry.g);
      const bool stale = now() - entry.at > kOwedForMs || !group || group->gone ||
                         (entry.t && !group->member(entry.to)) || (!entry.t && !group->amAdmin());
      if (stale) {
        owed_.erase(still);
        continue;
      }
      if (!port_->knownPeer(entry.to) || skip.contains(entry.to)) {
        skip.insert(entry.to);
        continue;
      }
      GroupEnvelopeOut out;
      if (entry.t) {
        out.id = entry.i;
        out.at = entry.at;
        out.body = base::OrderedJson{{"g", entry.g}, {"do", "text"}, {"t", *entry.t}};
      } else {
        base::OrderedJson body{{"g", entry.g}, {"do", "state"}, {"s", withoutId(group->state())}};
        out = envelope(std::move(body));
      }
      GroupDelivery delivery = co_await trySend(entry.to, std::move(out));
      if (!delivery.taken) {
        skip.insert(entry.to);
        continue;
      }
      if (auto sent = std::find(owed_.begin(), owed_.end(), entry); sent != owed_.end()) owed_.erase(sent);
      if (delivery.held) port_->wake(entry.to);
    }
  } catch (const std::exception&) {
    // What was not settled stays owed for the next pass.
  }
  settling_ = false;
  if (owed_.size() != before) keepOwed();
}

void Groups::routesChanged() {
  if (owed_.empty()) return;
  routesTimer_ = base::Timer(
      kSettleWait, [this] { settleOwed(); }, clock_);
}

}  // namespace doviridaz

#include "app/doviridaz/ui/chat_settings/group_members.h"

#include <set>

#include "app/doviridaz/friends/friendship.h"
#include "base/failure.h"
#include "base/text.h"

namespace doviridaz {

namespace {

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string memberTitle(const GroupMember& member) {
  if (member.me) return "You";
  if (member.name && !member.name->empty()) return *member.name;
  if (!member.shown.empty()) return member.shown;
  return "Someone";
}

}  // namespace

std::string membersTitle(const Group& group) {
  const auto count = group.members.size();
  return std::to_string(count) + (count == 1 ? " member" : " members");
}

std::string membersNote(const Group& group) {
  return group.gone
             ? "You are no longer in this group."
             : "What is written here goes to each member over the internet, encrypted, never as a text.";
}

std::vector<MemberRow> memberRows(const Group& group) {
  const bool canPress = !group.gone && group.amAdmin();
  std::vector<MemberRow> rows;
  for (const auto& member : group.members) {
    MemberRow row;
    row.memberId = member.id;
    row.icon = member.admin ? "shield-check" : "user-round";
    row.title = memberTitle(member);
    row.admin = member.admin;
    if (member.name && !member.name->empty() && !member.me && !endsWith(member.shown, kMemberAddressSuffix))
      row.detail = member.shown;
    row.pressable = canPress && !member.me;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<FriendChoice> addCandidates(const Group& group, const std::vector<FriendChoice>& friends) {
  std::set<std::string> inside;
  for (const auto& member : group.members)
    inside.insert(friendship::digits(member.shown));
  std::vector<FriendChoice> out;
  for (const auto& friendChoice : friends)
    if (!inside.count(friendship::digits(friendChoice.address))) out.push_back(friendChoice);
  return out;
}

std::optional<ChoiceSheet> GroupAdmin::addPeople(const Group& group) {
  const auto candidates = addCandidates(group, groups_.friends());
  if (candidates.empty()) {
    if (onToast) onToast("Every friend of yours is in it already", false);
    return std::nullopt;
  }
  ChoiceSheet sheet{"Add a friend to " + group.title(), {}};
  for (const auto& candidate : candidates) {
    const std::string id = group.id;
    const std::string address = candidate.address;
    sheet.choices.push_back(
        {candidate.label.empty() ? candidate.address : candidate.label, "user-plus",
         [this, id, address] { run([this, id, address] { return groups_.add(id, address); }); }, false});
  }
  return sheet;
}

ChoiceSheet GroupAdmin::memberMenu(const Group& group, const GroupMember& member) {
  const std::string id = group.id;
  const std::string memberId = member.id;
  const bool admin = member.admin;
  ChoiceSheet sheet{memberTitle(member), {}};
  sheet.choices.push_back(
      {admin ? "Remove as admin" : "Make admin", "shield-check",
       [this, id, memberId, admin] {
         run([this, id, memberId, admin] { return groups_.setAdmin(id, memberId, !admin); });
       },
       false});
  sheet.choices.push_back(
      {"Remove from group", "user-minus",
       [this, id, memberId] { run([this, id, memberId] { return groups_.remove(id, memberId); }); }, true});
  return sheet;
}

ChoiceSheet GroupAdmin::leaveSheet(const Group& group) {
  const std::string id = group.id;
  return {"Leave " + group.title() + "? Its conversation stays on this phone, and you can be added again.",
          {{"Leave group", "log-out", [this, id] { run([this, id] { return groups_.leave(id); }); }, true}}};
}

void GroupAdmin::run(std::function<base::Task<void>()> change) {
  tryChange(std::move(change));
}

base::Task<void> GroupAdmin::tryChange(std::function<base::Task<void>()> change) {
  std::weak_ptr<bool> alive = alive_;
  std::optional<std::string> problem;
  try {
    co_await change();
  } catch (const zelko::Failure& refusal) {
    problem = refusal.what();
  } catch (const std::exception&) {
    problem = "Couldn't change the group";
  }
  if (problem && !alive.expired() && onToast) onToast(*problem, true);
}

}  // namespace doviridaz

#include "app/people/ui/invite/invite_candidates.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "app/core/facade/sms.h"
#include "base/text.h"

namespace people {
namespace {

std::string lowered(std::string_view text) {
  return base::asciiLower(text);
}

std::string withoutAts(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '@'), text.end());
  return text;
}

std::optional<std::string> firstNumber(const core::Someone& person) {
  for (const core::Reach& reach : person.reaches)
    if (reach.number && !reach.number->empty()) return reach.number;
  return std::nullopt;
}

std::string numberKeyed(const std::string& number) {
  const std::string key = core::numberKey(number);
  return "n:" + (key.empty() ? number : key);
}

std::size_t digitCount(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; }));
}

bool onlyNumberSigns(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isdigit(c) || std::isspace(c) || c == '(' || c == ')' || c == '+' || c == '.' || c == '-';
  });
}

bool sameNumber(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const std::string key = core::numberKey(a);
  return !key.empty() && key == core::numberKey(b);
}

}  // namespace

InviteSources InviteSources::now(std::optional<std::vector<core::Someone>> contacts) {
  InviteSources sources;
  sources.friends = PeopleService::instance().friends();
  sources.e2e = PeopleService::instance().e2eFriends();
  sources.contacts = std::move(contacts);
  return sources;
}

std::optional<std::string> friendIdOf(const std::vector<core::E2eState>& e2e, const std::string& number) {
  for (const core::E2eState& state : e2e)
    if (sameNumber(state.address, number)) return state.id;
  return std::nullopt;
}

std::vector<InviteCandidate> inviteCandidates(const std::string& query, const InviteSources& sources) {
  const std::string q = lowered(base::trimmed(query));
  std::vector<InviteCandidate> inApp, others;
  for (const Buddy& buddy : sources.friends) {
    if (!q.empty()) {
      const bool byName = lowered(shownName(buddy)).find(q) != std::string::npos;
      const bool byUsername = lowered(buddy.username).find(withoutAts(q)) != std::string::npos;
      if (!byName && !byUsername) continue;
    }
    InviteCandidate candidate;
    candidate.key = "b:" + buddy.id;
    candidate.label = shownName(buddy);
    candidate.person = buddy;
    candidate.inApp = true;
    inApp.push_back(std::move(candidate));
  }
  std::set<std::string> seen;
  if (sources.contacts) {
    for (const core::Someone& person : *sources.contacts) {
      const std::optional<std::string> number = firstNumber(person);
      if (!number) continue;
      const std::string key = core::numberKey(*number);
      if (!key.empty()) {
        if (seen.count(key)) continue;
        seen.insert(key);
      }
      if (person.isFriend) {
        const std::optional<std::string> id = friendIdOf(sources.e2e, *number);
        const bool listed = id && std::any_of(sources.friends.begin(), sources.friends.end(),
                                              [&id](const Buddy& buddy) { return buddy.id == *id; });
        if (listed) continue;
      }
      if (!core::answers(person, query)) continue;
      InviteCandidate candidate;
      candidate.key = numberKeyed(*number);
      candidate.label = person.name;
      candidate.address = number;
      candidate.photo = person.picture;
      candidate.inApp = person.isFriend;
      (candidate.inApp ? inApp : others).push_back(std::move(candidate));
    }
  }
  std::stable_sort(inApp.begin(), inApp.end(), [](const InviteCandidate& a, const InviteCandidate& b) {
    return lowered(a.label) < lowered(b.label);
  });
  const std::string trimmedQuery(base::trimmed(query));
  const std::string typedKey = core::numberKey(query);
  if (digitCount(query) >= 7 && !seen.count(typedKey) && onlyNumberSigns(trimmedQuery)) {
    InviteCandidate typed;
    typed.key = numberKeyed(query);
    typed.label = trimmedQuery;
    typed.address = trimmedQuery;
    typed.typed = true;
    others.insert(others.begin(), std::move(typed));
  }
  inApp.insert(inApp.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
  return inApp;
}

std::vector<InviteCandidate> pickedInvitees(const std::vector<std::string>& chosen,
                                            const InviteSources& sources,
                                            const std::map<std::string, InviteCandidate>& typed) {
  std::map<std::string, InviteCandidate> byKey;
  for (InviteCandidate& candidate : inviteCandidates("", sources))
    byKey.emplace(candidate.key, std::move(candidate));
  std::vector<InviteCandidate> picked;
  for (const std::string& key : chosen) {
    if (auto found = byKey.find(key); found != byKey.end()) {
      picked.push_back(found->second);
    } else if (key.rfind("n:", 0) == 0) {
      if (auto kept = typed.find(key); kept != typed.end()) picked.push_back(kept->second);
    }
  }
  return picked;
}

base::Task<std::vector<core::Someone>> appInviteContacts() {
  std::vector<core::Sms::ContactFields> answer = co_await core::Sms::instance().searchContacts("");
  const std::vector<core::E2eState> e2e = PeopleService::instance().e2eFriends();
  std::vector<core::PhoneContact> phone;
  for (const core::Sms::ContactFields& fields : answer) {
    auto field = [&fields](const char* name) -> std::optional<std::string> {
      for (const auto& [key, value] : fields)
        if (key == name) return value;
      return std::nullopt;
    };
    const std::optional<std::string> address = field("address");
    if (!address || address->empty()) continue;
    core::PhoneContact contact;
    contact.address = *address;
    contact.name = field("name");
    contact.photo = field("photo");
    contact.label = field("label");
    for (const core::E2eState& state : e2e)
      if (sameNumber(state.address, *address)) contact.isFriend = state.isFriend();
    phone.push_back(std::move(contact));
  }
  std::vector<core::InboxContact> inbox;
  try {
    for (const NetworkContacts& network : PeopleService::instance().networks())
      inbox.insert(inbox.end(), network.contacts.begin(), network.contacts.end());
  } catch (const std::exception&) {
    inbox.clear();
  }
  const core::People gathered = core::gather(phone, inbox);
  std::vector<core::Someone> people;
  for (const core::Someone& person : *gathered)
    if (firstNumber(person)) people.push_back(person);
  co_return people;
}

std::string inviterName() {
  const PeopleService& service = PeopleService::instance();
  const std::string shown = service.ownDisplayName().value_or("");
  const std::string display(base::trimmed(shown));
  if (!display.empty()) return display;
  if (std::optional<std::string> username = service.ownUsername(); username && !username->empty())
    return "@" + *username;
  return {};
}

std::string inviteText(const std::string& link, const std::string& inviter, const std::string& name) {
  if (inviter.empty()) return "You're invited to join " + name + " on Corvel: " + link;
  return inviter + " invited you to join " + name + " on Corvel: " + link;
}

}  // namespace people

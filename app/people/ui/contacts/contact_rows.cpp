#include "app/people/ui/contacts/contact_rows.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "app/core/state/names.h"

namespace people {
namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::optional<std::string> field(const ContactMap& contact, const std::string& key) {
  auto found = contact.find(key);
  if (found == contact.end()) return std::nullopt;
  return found->second;
}

bool isE2eFriend(const std::vector<core::E2eState>& friends, const std::string& address) {
  const std::string key = matchingKey(address);
  for (const core::E2eState& state : friends) {
    if (matchingKey(state.address) == key) return state.isFriend();
  }
  return false;
}

}  // namespace

std::string matchingKey(const std::string& text) {
  if (!text.empty() && text[0] == '@') return lower(text);
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  if (digits.size() < 7) return lower(text);
  return digits.size() > 10 ? digits.substr(digits.size() - 10) : digits;
}

std::vector<ContactRow> contactRows(const ContactSources& sources, const std::string& query,
                                    const std::string& filter) {
  const std::string q = lower(query);
  const std::string d = query.empty() ? "" : matchingKey(query);

  // 1. The facade's contacts by their matching key; a later one replaces an earlier one.
  std::map<std::string, const ContactMap*> indexed;
  for (const ContactMap& contact : sources.contacts)
    indexed[matchingKey(field(contact, "address").value_or(""))] = &contact;

  // 2. End-to-end friends first.
  std::vector<core::PhoneContact> phone;
  for (const core::E2eState& state : sources.e2eFriends) {
    if (!state.isFriend()) continue;
    auto found = indexed.find(matchingKey(state.address));
    const ContactMap* c = found != indexed.end() ? found->second : nullptr;
    core::PhoneContact contact;
    contact.isFriend = true;
    if (state.person && !state.person->address.empty())
      contact.address = state.person->address;
    else if (c && field(*c, "address"))
      contact.address = *field(*c, "address");
    else
      contact.address = state.address;
    if (state.person && state.person->name)
      contact.name = state.person->name;
    else if (c)
      contact.name = field(*c, "name");
    if (!query.empty()) {
      bool byName = contact.name && lower(*contact.name).find(q) != std::string::npos;
      bool byNumber = !d.empty() && matchingKey(contact.address).find(d) != std::string::npos;
      if (!byName && !byNumber) continue;
    }
    if (state.person && state.person->photo)
      contact.photo = state.person->photo;
    else if (c)
      contact.photo = field(*c, "photo");
    if (c) contact.label = field(*c, "label");
    phone.push_back(std::move(contact));
  }
  // 3. The facade's other contacts in its order.
  for (const ContactMap& answered : sources.contacts) {
    std::string address = field(answered, "address").value_or("");
    if (isE2eFriend(sources.e2eFriends, address)) continue;
    phone.push_back(
        {address, field(answered, "name"), field(answered, "photo"), field(answered, "label"), false});
  }
  // 4. Merge with the networks' contacts.
  std::vector<core::InboxContact> inbox;
  for (const NetworkContacts& network : sources.networks)
    inbox.insert(inbox.end(), network.contacts.begin(), network.contacts.end());
  core::People gathered = core::gather(phone, inbox);

  // 5. People from outside networks alone must answer the query themselves.
  std::vector<core::Someone> kept;
  for (const core::Someone& person : *gathered) {
    if (person.isFriend || person.fromPhone || core::answers(person, query)) kept.push_back(person);
  }
  // 6. Username friends, once per username.
  std::set<std::string> noted;
  for (const core::Someone& person : kept) {
    if (person.number && !person.number->empty() && (*person.number)[0] == '@')
      noted.insert(lower(*person.number));
  }
  for (const Buddy& buddy : sources.usernameFriends) {
    std::string name = core::bareName(buddy.displayName.empty() ? buddy.username : buddy.displayName);
    if (!query.empty()) {
      std::string bareQuery = q;
      if (auto at = bareQuery.find('@'); at != std::string::npos) bareQuery.erase(at, 1);
      bool byName = lower(name).find(q) != std::string::npos;
      bool byUsername = lower(buddy.username).find(bareQuery) != std::string::npos;
      if (!byName && !byUsername) continue;
    }
    std::string number = "@" + buddy.username;
    if (!noted.insert(lower(number)).second) continue;
    core::Someone person;
    person.name = name;
    person.number = number;
    person.isFriend = true;
    person.reaches.push_back({number, std::nullopt});
    kept.push_back(std::move(person));
  }
  // 7. Filter and order.
  auto all = std::make_shared<const std::vector<core::Someone>>(std::move(kept));
  core::People shown = core::friendsFirst(core::narrowed(all, filter));

  // 8. Headings.
  std::vector<ContactRow> rows;
  const bool anyFriend =
      std::any_of(shown->begin(), shown->end(), [](const core::Someone& p) { return p.isFriend; });
  if (anyFriend && filter != "friends") {
    rows.push_back({"On Corvel", std::nullopt});
    bool others = false;
    for (const core::Someone& person : *shown) {
      if (!person.isFriend && !others) {
        rows.push_back({"Contacts", std::nullopt});
        others = true;
      }
      rows.push_back({std::nullopt, person});
    }
  } else {
    for (const core::Someone& person : *shown)
      rows.push_back({std::nullopt, person});
  }
  return rows;
}

}  // namespace people

#include "app/core/records/people_gathering.h"

#include <glib.h>

#include <algorithm>
#include <unordered_map>

#include "base/text.h"

namespace core {
namespace {

std::string lower(std::string_view text) {
  gchar* down = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
  std::string out = down ? down : base::asciiLower(text);
  g_free(down);
  return out;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string nameKey(const std::optional<std::string>& name) {
  const std::string trimmedLower = lower(base::trimmed(name.value_or("")));
  std::string out;
  bool inBlank = false;
  for (char c : trimmedLower) {
    if (isBlank(c)) {
      inBlank = true;
      continue;
    }
    if (inBlank) out += ' ';
    inBlank = false;
    out += c;
  }
  return out;
}

bool notBlank(std::string_view text) {
  return !base::trimmed(text).empty();
}

struct Building {
  std::optional<PhoneContact> phone;
  std::vector<InboxContact> inbox;

  std::optional<std::string> number() const {
    if (phone && !phone->address.empty()) return phone->address;
    for (const auto& c : inbox)
      if (c.number) return c.number;
    return std::nullopt;
  }
  std::string name() const {
    if (phone) {
      const std::string trimmed(base::trimmed(phone->name.value_or("")));
      if (!trimmed.empty()) return trimmed;
    }
    for (const auto& c : inbox)
      if (notBlank(c.name)) return c.name;
    if (auto n = number()) return *n;
    return "Someone";
  }
  bool holdsNetwork(const std::string& network) const {
    return std::any_of(inbox.begin(), inbox.end(),
                       [&](const InboxContact& c) { return c.network == network; });
  }
  Someone build() const {
    Someone s;
    s.name = name();
    s.number = number();
    s.isFriend = phone && phone->isFriend;
    s.fromPhone = phone.has_value();
    s.label = phone ? phone->label : std::nullopt;
    if (phone && phone->photo) {
      s.picture = phone->photo;
    } else {
      for (const auto& c : inbox)
        if (c.avatar) {
          s.picture = c.avatar;
          break;
        }
    }
    if (s.number && (!numberKey(*s.number).empty() || (s.isFriend && s.number->starts_with("@"))))
      s.reaches.push_back(Reach{s.number, std::nullopt});
    for (const auto& c : inbox)
      s.reaches.push_back(Reach{std::nullopt, c});
    return s;
  }
};

std::string digitsOf(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

}  // namespace

std::string numberKey(std::string_view text) {
  std::string digits = digitsOf(text);
  if (digits.size() < 7) return {};
  if (digits.size() > 10) digits = digits.substr(digits.size() - 10);
  return digits;
}

std::set<std::string> Someone::kinds() const {
  std::set<std::string> out;
  for (const auto& reach : reaches)
    out.insert(reach.contact ? reach.contact->network : std::string("phone"));
  return out;
}

People gather(const std::vector<PhoneContact>& phone, const std::vector<InboxContact>& inbox) {
  std::vector<Building> groups;
  groups.reserve(phone.size() + inbox.size());
  std::unordered_map<std::string, std::size_t> byNumber;
  // Groups by the name key of their current name, so name matching never scans every group.
  std::unordered_map<std::string, std::vector<std::size_t>> byName;
  std::vector<std::string> groupNameKey;

  auto indexName = [&](std::size_t at) {
    const std::string key = nameKey(groups[at].name());
    if (at < groupNameKey.size()) {
      if (groupNameKey[at] == key) return;
      auto& old = byName[groupNameKey[at]];
      std::erase(old, at);
      groupNameKey[at] = key;
    } else {
      groupNameKey.push_back(key);
    }
    byName[key].push_back(at);
  };

  for (const auto& contact : phone) {
    groups.push_back(Building{contact, {}});
    indexName(groups.size() - 1);
    const std::string key = numberKey(contact.address);
    if (!key.empty()) byNumber.try_emplace(key, groups.size() - 1);
  }

  std::unordered_map<std::string, int> phoneNames;
  for (const auto& contact : phone)
    ++phoneNames[nameKey(contact.name)];
  // How many inbox contacts of each network carry each name key.
  std::unordered_map<std::string, int> inboxNames;
  auto networkName = [](const InboxContact& c) { return c.network + '\n' + nameKey(c.name); };
  for (const auto& contact : inbox)
    ++inboxNames[networkName(contact)];

  for (const auto& contact : inbox) {
    const std::string key = numberKey(contact.number.value_or(""));
    std::optional<std::size_t> match;
    if (!key.empty())
      if (auto it = byNumber.find(key); it != byNumber.end()) match = it->second;
    if (!match) {
      const std::string name = nameKey(contact.name);
      const bool twoWords = name.find(' ') != std::string::npos;
      if (twoWords && inboxNames[networkName(contact)] == 1) {
        auto candidates = byName.find(name);
        const int samePhoneNames = phoneNames.count(name) ? phoneNames[name] : 0;
        if (candidates != byName.end() && candidates->second.size() == 1 && samePhoneNames <= 1) {
          const std::size_t candidate = candidates->second.front();
          const std::string theirs = numberKey(groups[candidate].number().value_or(""));
          if (key.empty() || theirs.empty() || theirs == key) match = candidate;
        }
      }
    }
    if (!match || groups[*match].holdsNetwork(contact.network)) {
      groups.push_back(Building{std::nullopt, {}});
      match = groups.size() - 1;
    }
    groups[*match].inbox.push_back(contact);
    indexName(*match);
    if (!key.empty()) byNumber.try_emplace(key, *match);
  }

  auto out = std::make_shared<std::vector<Someone>>();
  out->reserve(groups.size());
  std::vector<Someone> loose;
  for (const auto& group : groups) {
    if (group.phone) {
      out->push_back(group.build());
    } else {
      loose.push_back(group.build());
    }
  }
  std::vector<std::pair<std::string, std::size_t>> order;
  order.reserve(loose.size());
  for (std::size_t i = 0; i < loose.size(); ++i)
    order.emplace_back(lower(loose[i].name), i);
  std::sort(order.begin(), order.end());
  for (const auto& [name, i] : order)
    out->push_back(std::move(loose[i]));
  return out;
}

People narrowed(const People& people, std::string_view tab) {
  if (tab == "all") return people;
  auto out = std::make_shared<std::vector<Someone>>();
  for (const auto& person : *people) {
    bool keep;
    if (tab == "phone") {
      keep = person.fromPhone || person.isFriend;
    } else if (tab == "friends") {
      keep = person.isFriend;
    } else {
      keep = person.kinds().count(std::string(tab)) != 0;
    }
    if (keep) out->push_back(person);
  }
  return out;
}

People friendsFirst(const People& people) {
  std::vector<std::pair<std::string, const Someone*>> friends;
  auto out = std::make_shared<std::vector<Someone>>();
  out->reserve(people->size());
  for (const auto& person : *people)
    if (person.isFriend) friends.emplace_back(lower(person.name), &person);
  std::stable_sort(friends.begin(), friends.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [name, person] : friends)
    out->push_back(*person);
  for (const auto& person : *people)
    if (!person.isFriend) out->push_back(person);
  return out;
}

bool answers(const Someone& person, std::string_view query) {
  const std::string q = lower(base::trimmed(query));
  if (q.empty()) return true;
  if (lower(person.name).find(q) != std::string::npos) return true;
  const std::string digits = digitsOf(q);
  if (digits.size() >= 3) {
    for (const auto& reach : person.reaches) {
      const std::optional<std::string> number =
          reach.number ? reach.number : (reach.contact ? reach.contact->number : std::nullopt);
      if (number && digitsOf(*number).find(digits) != std::string::npos) return true;
    }
  }
  for (const auto& reach : person.reaches) {
    if (!reach.contact || !reach.contact->handle) continue;
    const std::string handle = lower(*reach.contact->handle);
    if (handle.find(q) != std::string::npos) return true;
    if (!handle.empty() && handle.substr(1).find(q) != std::string::npos) return true;
  }
  return false;
}

}  // namespace core

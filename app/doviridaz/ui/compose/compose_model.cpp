#include "app/doviridaz/ui/compose/compose_model.h"

#include <algorithm>

#include "base/text.h"

namespace doviridaz {

base::Task<std::vector<NetworkPerson>> NetworkPeople::findPeople(std::string, std::string) {
  co_return {};
}

ComposeModel::ComposeModel(core::Sms& sms, NetworkPeople& networks, std::optional<std::string> body,
                           base::Clock& clock)
    : sms_(sms), networks_(networks), body_(std::move(body)), clock_(clock) {
  search("");
}

ComposeModel::~ComposeModel() {
  onChange = nullptr;
  onOpen = nullptr;
}

void ComposeModel::changed() {
  if (onChange) onChange();
}

bool ComposeModel::isTypedNumber(const std::string& text) {
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  const std::string trimmed(base::trimmed(text));
  const bool number =
      trimmed.size() >= 3 && std::all_of(trimmed.begin(), trimmed.end(), [&](char c) {
        return (c >= '0' && c <= '9') || space(c) || c == '+' || c == '(' || c == ')' || c == '-' || c == '.';
      });
  if (number) return true;
  // A mail address: one "@" with text on both sides, and a dot inside the part after it.
  const std::size_t at = trimmed.find('@');
  if (at == 0 || at == std::string::npos || trimmed.find('@', at + 1) != std::string::npos) return false;
  if (std::any_of(trimmed.begin(), trimmed.end(), space)) return false;
  const std::string_view domain = std::string_view(trimmed).substr(at + 1);
  const std::size_t dot = domain.find('.', 1);
  return dot != std::string_view::npos && dot + 1 < domain.size();
}

bool ComposeModel::typedNumber() const {
  return isTypedNumber(text_);
}

void ComposeModel::setText(std::string text) {
  text_ = std::move(text);
  changed();
  search(text_);
}

void ComposeModel::search(std::string text) {
  const int number = ++searchNo_;
  debounce_ = base::Timer(
      kDebounce,
      [this, text, number] {
        searchNetworks(text, number);
        searchContacts(text, number);
      },
      clock_);
}

base::Task<void> ComposeModel::searchContacts(std::string text, int number) {
  co_await base::boundTo(lifetime_);
  std::vector<core::Sms::ContactFields> answer;
  try {
    answer = co_await sms_.searchContacts(text);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    co_return;  // the rows keep their last content
  }
  // An older search that answers late must not replace the rows of the text now in the field.
  if (number < contactsNo_) co_return;
  contactsNo_ = number;
  contacts_.clear();
  for (const auto& fields : answer) {
    auto field = [&](const char* key) -> std::string {
      for (const auto& [k, v] : fields)
        if (k == key && v) return *v;
      return "";
    };
    ContactHit hit;
    hit.person.address = field("address");
    if (auto name = field("name"); !name.empty()) hit.person.name = name;
    if (auto photo = field("photo"); !photo.empty()) hit.person.photo = photo;
    for (const auto& part : {field("label"), field("address")})
      if (!part.empty()) hit.detail += (hit.detail.empty() ? "" : " · ") + part;
    contacts_.push_back(std::move(hit));
  }
  changed();
}

base::Task<void> ComposeModel::searchNetworks(std::string text, int number) {
  co_await base::boundTo(lifetime_);
  std::vector<NetworkPerson> found;
  if (!base::trimmed(text).empty()) {
    std::vector<base::Task<std::vector<NetworkPerson>>> asks;
    for (const auto& network : networks_.readyNetworks())
      asks.push_back(base::timeout(networks_.findPeople(network, text), kNetworkLimit, clock_));
    for (auto& ask : asks) {
      try {
        auto people = co_await ask;
        if (people.size() > kPerNetwork) people.resize(kPerNetwork);
        found.insert(found.end(), people.begin(), people.end());
      } catch (const base::Cancelled&) {
        throw;
      } catch (...) {
        // A network that fails or is slow adds nobody.
      }
    }
  }
  if (number != searchNo_) co_return;
  onNetworks_ = std::move(found);
  changed();
}

std::vector<ContactHit> ComposeModel::hits() const {
  std::vector<ContactHit> out;
  if (typedNumber()) {
    const std::string typed(base::trimmed(text_));
    out.push_back({core::Person{typed, std::nullopt, std::nullopt, std::nullopt}, "Send to " + typed});
  }
  out.insert(out.end(), contacts_.begin(), contacts_.end());
  return out;
}

const std::vector<NetworkPerson>& ComposeModel::networkHits() const {
  static const std::vector<NetworkPerson> none;
  return picked_.empty() ? onNetworks_ : none;
}

void ComposeModel::add(core::Person person) {
  bool known = false;
  for (const auto& p : picked_)
    known = known || p.address == person.address;
  if (!known) picked_.push_back(std::move(person));
  text_.clear();
  changed();
  search("");
}

void ComposeModel::remove(const std::string& address) {
  std::erase_if(picked_, [&](const core::Person& p) { return p.address == address; });
  changed();
}

void ComposeModel::submit() {
  if (typedNumber())
    add(core::Person{std::string(base::trimmed(text_)), std::nullopt, std::nullopt, std::nullopt});
  else
    next();
}

base::Task<void> ComposeModel::next() {
  co_await base::boundTo(lifetime_);
  if (typedNumber())
    add(core::Person{std::string(base::trimmed(text_)), std::nullopt, std::nullopt, std::nullopt});
  if (picked_.empty()) co_return;
  std::vector<std::string> addresses;
  for (const auto& p : picked_)
    addresses.push_back(p.address);
  std::int64_t thread = 0;
  try {
    thread = co_await sms_.threadFor(addresses);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    co_return;  // nothing opens; the screen stays as it was
  }
  if (onOpen) onOpen(thread, picked_, body_);
}

}  // namespace doviridaz

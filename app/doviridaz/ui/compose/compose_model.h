#pragma once

// The new-conversation screen's logic: the "To" field's search over phone contacts and outside networks,
// the picked people, and "Next", which asks for the thread of exactly those people.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/facade/sms.h"
#include "app/core/records/person.h"
#include "app/doviridaz/ui/compose/network_people.h"
#include "base/clock.h"

namespace doviridaz {

struct ContactHit {
  core::Person person;
  std::string detail;
};

class ComposeModel {
 public:
  static constexpr base::Millis kDebounce{120};
  static constexpr base::Millis kNetworkLimit{8000};
  static constexpr std::size_t kPerNetwork = 6;

  ComposeModel(core::Sms& sms, NetworkPeople& networks, std::optional<std::string> body = std::nullopt,
               base::Clock& clock = base::Clock::current());
  ~ComposeModel();

  std::function<void()> onChange;
  // Opens the thread with these people and the draft; the shell or the page stack gives it.
  std::function<void(std::int64_t, const std::vector<core::Person>&, const std::optional<std::string>&)>
      onOpen;

  const std::string& text() const { return text_; }
  void setText(std::string text);
  bool typedNumber() const;
  bool canGoNext() const { return !picked_.empty() || typedNumber(); }
  const std::vector<core::Person>& picked() const { return picked_; }
  // The rows under the field: the typed number, the contacts, then (while nobody is picked) network people.
  std::vector<ContactHit> hits() const;
  const std::vector<NetworkPerson>& networkHits() const;

  void add(core::Person person);
  void remove(const std::string& address);
  void submit();
  base::Task<void> next();

  static bool isTypedNumber(const std::string& text);

 private:
  void search(std::string text);
  base::Task<void> searchContacts(std::string text, int number);
  base::Task<void> searchNetworks(std::string text, int number);
  void changed();

  core::Sms& sms_;
  NetworkPeople& networks_;
  std::optional<std::string> body_;
  base::Clock& clock_;
  std::string text_;
  std::vector<core::Person> picked_;
  std::vector<ContactHit> contacts_;
  std::vector<NetworkPerson> onNetworks_;
  int searchNo_ = 0;
  int contactsNo_ = 0;
  base::Timer debounce_;
  base::Lifetime lifetime_;
};

}  // namespace doviridaz

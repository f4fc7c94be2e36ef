// The facade's calls for encrypted texts, friendship states and the phone's contacts.
#include <utility>

#include "app/core/facade/answers.h"
#include "app/core/facade/sms.h"
#include "app/core/records/shape_error.h"

namespace core {

base::Task<E2eState> Sms::e2e(std::string address) {
  Json args = {{"address", address}};
  co_return E2eState::from(answers::map(co_await invoke("e2e", std::move(args)), "e2e", true));
}

base::Task<std::vector<E2eState>> Sms::e2eList() {
  const Json answer = co_await invoke("e2eList");
  std::vector<E2eState> out;
  for (const auto& map : answers::listOfMaps(answer, "e2eList"))
    out.push_back(E2eState::from(map));
  co_return out;
}

base::Task<E2eState> Sms::e2eOffer(std::string address) {
  Json args = {{"address", address}};
  co_return E2eState::from(answers::map(co_await invoke("e2eOffer", std::move(args)), "e2eOffer", true));
}

base::Task<void> Sms::e2eOff(std::string address) {
  Json args = {{"address", address}};
  co_await command("e2eOff", std::move(args));
}

base::Task<void> Sms::e2eVerify(std::string address, bool verified) {
  Json args = {{"address", address}, {"verified", verified}};
  co_await command("e2eVerify", std::move(args));
}

base::Task<void> Sms::e2ePlainSeen(std::string address) {
  Json args = {{"address", address}};
  co_await command("e2ePlainSeen", std::move(args));
}

base::Task<void> Sms::e2eReset() {
  co_await command("e2eReset");
}

base::Task<std::optional<std::string>> Sms::e2eMine() {
  co_return answers::optionalString(co_await invoke("e2eMine"), "e2eMine");
}

base::Task<void> Sms::friendSet(std::string address, std::string state) {
  Json args = {{"address", address}, {"state", state}};
  co_await command("friendSet", std::move(args));
}

base::Task<Person> Sms::contact(std::string address) {
  Json args = {{"address", address}};
  co_return Person::from(answers::map(co_await invoke("contact", std::move(args)), "contact", true));
}

base::Task<std::vector<Sms::ContactFields>> Sms::searchContacts(std::string query) {
  Json args = {{"query", query}};
  const Json answer = co_await invoke("searchContacts", std::move(args));
  std::vector<ContactFields> out;
  for (const auto& map : answers::listOfMaps(answer, "searchContacts")) {
    ContactFields fields;
    for (const auto& [key, value] : map.items()) {
      if (value.is_null()) {
        fields.emplace_back(key, std::nullopt);
      } else if (value.is_string()) {
        fields.emplace_back(key, value.get<std::string>());
      } else {
        throw ShapeError("\"searchContacts\" holds a value that is not a string");
      }
    }
    out.push_back(std::move(fields));
  }
  co_return out;
}

base::Task<bool> Sms::zelkoPeers(std::vector<std::string> addresses) {
  Json args = {{"addresses", Json(addresses)}};
  co_return answers::boolean(co_await invoke("zelkoPeers", std::move(args)), "zelkoPeers");
}

}  // namespace core

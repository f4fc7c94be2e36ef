#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/core/facade/e2e_state.h"
#include "app/core/records/people_gathering.h"
#include "app/people/service/people_service.h"

namespace people {

// A contact as the facade answers a search: texts under "address", "name", "photo" and "label".
using ContactMap = std::map<std::string, std::string>;

// One row of the contacts list: a heading, or a person.
struct ContactRow {
  std::optional<std::string> heading;
  std::optional<core::Someone> person;
};

// The matching key of an address or a query: an "@" name in lower case; else its digits (the last ten),
// or the lower-cased text when it has fewer than seven digits.
std::string matchingKey(const std::string& text);

struct ContactSources {
  std::vector<ContactMap> contacts;        // the facade's answer for the query
  std::vector<core::E2eState> e2eFriends;  // end-to-end friends
  std::vector<Buddy> usernameFriends;      // accepted username friends
  std::vector<NetworkContacts> networks;   // ready networks with contacts
};

// Friends first (under "On Corvel"), then the other contacts (under "Contacts"), one row per person
// whatever the number of sources that know them, narrowed to the filter and the query.
std::vector<ContactRow> contactRows(const ContactSources& sources, const std::string& query,
                                    const std::string& filter);

}  // namespace people

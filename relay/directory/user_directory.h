#pragma once

// The username directory of an account-keeping relay: one username per network id (claim, release, the
// held name by its key, lookups), whether the account is listed, and the handle keys it watches. The id
// is the one the hub signed in, so these requests need no signature of their own.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/json.h"
#include "relay/accounts/hourly_budget.h"
#include "relay/accounts/json_shelf.h"
#include "relay/hub/hub_services.h"

namespace relay {

struct DirectoryEntry {
  std::string id;
  std::string key;
  std::string name;
  bool listed = false;
  std::vector<std::string> watch;
  std::int64_t since = 0;

  base::OrderedJson toJson() const;
  static std::optional<DirectoryEntry> fromJson(const base::Json& json);
};

class UserDirectory {
 public:
  using Now = std::function<std::int64_t()>;
  static constexpr std::size_t kMostWatch = 5'000;
  static constexpr std::int64_t kLookupsPerHour = 120;
  static constexpr std::int64_t kChangesPerHour = 200;
  static constexpr std::int64_t kReadsPerHour = 600;
  static constexpr std::size_t kMostKeptCopy = 32'768;

  UserDirectory(std::filesystem::path folder, Now now);

  // Tidied: trimmed, lower-cased, leading "@" removed.
  static std::string tidy(std::string_view name);
  static bool goodUsername(const std::string& tidied);
  // Lowercase hex SHA-256 of the name-key label and the tidied name.
  static std::string nameKeyOf(const std::string& tidied);

  // Whether dir is a request this directory answers.
  static bool takes(const std::string& dir);
  // The reply, or nothing for requests that have none ("watch").
  std::optional<base::OrderedJson> answer(const ServiceAsker& asker, const base::Json& request);

  std::optional<std::string> idOfName(const std::string& name) const;
  const DirectoryEntry* entry(const std::string& id) const;
  // Entries in no set order, for the administrator's listing.
  void forEach(const std::function<void(const DirectoryEntry&)>& each) const;

 private:
  DirectoryEntry& entryOf(const ServiceAsker& asker);
  void keep(const DirectoryEntry& entry);

  std::optional<base::OrderedJson> keptCopy(const ServiceAsker& asker, const std::string& dir,
                                            const base::Json& request);

  JsonShelf shelf_;
  JsonShelf kept_;
  Now now_;
  std::unordered_map<std::string, DirectoryEntry> entries_;
  std::unordered_map<std::string, std::string> idOfName_;
  HourlyBudget lookups_{kLookupsPerHour};
  HourlyBudget changes_{kChangesPerHour};
  HourlyBudget reads_{kReadsPerHour};
};

}  // namespace relay

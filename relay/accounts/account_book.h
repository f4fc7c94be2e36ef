#pragma once

// The accounts an account-keeping relay holds: sealed backups, device lists and moves of a recovery.
// Requests that change an account are signed with the account's wallet key; every one of them is checked
// (signer, asking device, time, replay) before anything is kept, and every change is on disk before the
// answer goes out.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/json.h"
#include "relay/accounts/account_record.h"
#include "relay/accounts/hourly_budget.h"
#include "relay/accounts/json_shelf.h"
#include "relay/hub/hub_services.h"

namespace relay {

class AccountBook {
 public:
  using Now = std::function<std::int64_t()>;
  // The network id that holds a username in the directory, if any.
  using IdOfName = std::function<std::optional<std::string>(const std::string& name)>;

  static constexpr std::int64_t kSkewMs = 600'000;
  static constexpr std::size_t kMostBackup = 32'768;
  static constexpr std::size_t kMostDevices = 50;
  static constexpr std::size_t kMostRemoved = 100;
  static constexpr std::size_t kMostField = 512;

  AccountBook(std::filesystem::path folder, Now now, IdOfName idOfName);

  static bool isAccountWord(const std::string& dir);
  // The answer to one request whose "dir" is an account word: the kind's reply or {"dir": "err", ...}.
  base::OrderedJson answer(const ServiceAsker& asker, const base::Json& request);

  const AccountRecord* find(const std::string& address) const;
  std::size_t size() const { return accounts_.size(); }

 private:
  struct Signed {
    base::Json body;
    std::string address;
    std::string hash;
  };
  using Answer = base::OrderedJson;

  std::optional<std::string> checkSigned(const ServiceAsker& asker, const base::Json& request,
                                         const std::string& op, Signed& out);
  AccountRecord& recordOf(const std::string& address);
  void keep(const AccountRecord& record);
  const AccountRecord* byName(const base::Json& request);

  Answer hello(const ServiceAsker& asker, const base::Json& request);
  Answer seed(const Signed& request);
  Answer put(const Signed& request);
  Answer devices(const Signed& request, const base::Json& raw);
  Answer findName(const base::Json& request);
  Answer get(const ServiceAsker& asker, const base::Json& request);
  Answer leave(const ServiceAsker& asker, const base::Json& request);
  Answer wasnt(const Signed& request);
  Answer remove(const Signed& request);
  Answer move(const ServiceAsker& asker, const base::Json& request);

  JsonShelf shelf_;
  Now now_;
  IdOfName idOfName_;
  std::unordered_map<std::string, AccountRecord> accounts_;
  std::unordered_map<std::string, std::string> addressOfId_;
  HourlyBudget perAccount_{120};
  HourlyBudget perAsker_{600};
  HourlyBudget newPerAsker_{5};
  HourlyBudget guessesPerName_{10};
  HourlyBudget guessesPerPlace_{30};
};

}  // namespace relay

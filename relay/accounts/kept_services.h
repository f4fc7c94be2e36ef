#pragma once

// The services of a relay that keeps accounts, as the hub sees them: account requests, the username
// directory, the credit requests that travel over the hub link, and the administrator requests. Which
// keys are administrators is the relay's setting, never built in.

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "relay/accounts/account_book.h"
#include "relay/credit/credit_book.h"
#include "relay/credit/credit_door.h"
#include "relay/directory/user_directory.h"
#include "relay/hub/hub_services.h"

namespace relay {

class KeptServices : public HubServices {
 public:
  // Keeps its books under folder (accounts/, directory/, credit.json); admins are compressed P-256 public
  // keys in standard Base64.
  KeptServices(const std::filesystem::path& folder, CreditBook::Now now,
               const std::vector<std::string>& admins);

  // An administrators file: one Base64 public key a line; blank lines and lines starting with "#" skipped.
  // Throws zelko::Failure for a line that is no key.
  static std::vector<std::string> readAdmins(const std::filesystem::path& file);

  bool take(const ServiceAsker& asker, const base::Json& request, const Say& say) override;

  AccountBook& accounts() { return accounts_; }
  UserDirectory& directory() { return directory_; }
  CreditBook& credit() { return credit_; }
  CreditDoor& creditDoor() { return door_; }

 private:
  bool isAdmin(const ServiceAsker& asker) const { return admins_.contains(asker.id); }
  base::OrderedJson admin(const ServiceAsker& asker, const std::string& dir, const base::Json& request);
  std::string holderOf(const base::Json& request) const;
  void tellCredit(const ServiceAsker& asker, const Say& say, const char* dir);

  CreditBook::Now now_;
  UserDirectory directory_;
  AccountBook accounts_;
  CreditBook credit_;
  CreditDoor door_;
  std::set<std::string> admins_;
  HourlyBudget creditChanges_{200};
};

}  // namespace relay

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace settings {

// What the account section shows depends on.
struct AccountFacts {
  std::optional<std::string> address;
  bool noPasswordYet = false;
  bool signedOutElsewhere = false;
  bool notOnRelay = false;
  bool paired = false;
  // The account the phone is in, on a computer adopted from it.
  std::optional<std::string> phoneAddress;
  std::string phoneUsername;
};

enum class AccountAction {
  signInAsPhone,
  create,
  signIn,
  listAgain,
  password,
  words,
  devices,
  signOut,
  none
};

struct AccountRowSpec {
  std::string key;
  std::string icon;
  std::string title;
  std::string detail;
  AccountAction action = AccountAction::none;
  bool copy = false;  // the address row, with its copy button
};

struct AccountSectionSpec {
  std::string note;
  std::optional<std::string> header;
  std::vector<AccountRowSpec> rows;
};

// The section titled "Account": offers to create or sign in without an account, the account's rows with one.
AccountSectionSpec accountSectionOf(const AccountFacts& facts);

// Whether a key move made at `movedMs` may still be disowned at `nowMs`: for less than a day.
bool moveStillDisownable(std::int64_t movedMs, std::int64_t nowMs);
// The detail of the moved-keys row.
std::string movedDetail(std::int64_t movedMs, std::int64_t nowMs);

// The sign-out sheet's title.
std::string signOutTitle(bool standalone, bool paired, bool relayOn);

}  // namespace settings

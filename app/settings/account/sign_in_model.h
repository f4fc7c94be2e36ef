#pragma once

#include <exception>
#include <optional>
#include <string>

#include "app/net/account/account_records.h"

namespace settings {

// The relay's host, and ":" and its port when the address names one; the address itself when it does not
// read as an address with a host.
std::string relayHostOf(const std::string& address);
// Whether the address is at the built-in default relay hub (any of the maker's relays counts).
bool isDefaultHub(const std::string& address);
std::string defaultHubAddress();

// The relay texts of signing in, for the relay address in use.
std::string noAccountWords(const std::string& address);
std::string noBackupHereWords(const std::string& address);
std::optional<std::string> signInRelayWords(const std::string& address);

// The checks made before the account is asked; each gives the sentence to show, or nothing.
struct SignInChecks {
  // The username as the relay takes it: trimmed, lower case, without a leading "@".
  static std::string usernameOf(const std::string& typed);
  static std::optional<std::string> passwordProblem(const std::string& username, const std::string& password,
                                                    bool needsCode, const std::string& code);
  // The typed words split as the account reads them.
  static net::Words wordsOf(const std::string& typed);
  static std::optional<std::string> wordsProblem(const net::Words& words);
  static std::optional<std::string> newPasswordProblem(const std::string& password);
};

// What a failed attempt shows: the relay asked for a code (no text), or a sentence.
struct SignInFailure {
  bool needsCode = false;
  std::optional<std::string> text;
  static SignInFailure of(std::exception_ptr failure, const std::string& relayAddress);
};

}  // namespace settings

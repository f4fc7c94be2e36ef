#include "app/settings/account/sign_in_model.h"

#include "app/net/account/account_error.h"
#include "app/net/relays/official_relays.h"
#include "app/net/relays/relay_address.h"
#include "app/net/sealing/account_crypto.h"
#include "app/people/ui/add_friend_drawer/add_friend_drawer.h"
#include "base/text.h"

#ifndef ZELKO_DEFAULT_HUB
#define ZELKO_DEFAULT_HUB "ws://127.0.0.1:7780/hub"
#endif

namespace settings {

std::string relayHostOf(const std::string& address) {
  const auto scheme = address.find("://");
  if (scheme == std::string::npos || scheme == 0) return address;
  const std::size_t start = scheme + 3;
  std::size_t end = address.find_first_of("/?#", start);
  if (end == std::string::npos) end = address.size();
  std::string authority = address.substr(start, end - start);
  if (const auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  std::string host = authority;
  std::string port;
  if (!authority.empty() && authority[0] == '[') {
    const auto close = authority.find(']');
    if (close == std::string::npos) return address;
    host = authority.substr(0, close + 1);
    if (close + 1 < authority.size() && authority[close + 1] == ':') port = authority.substr(close + 2);
  } else if (const auto colon = authority.rfind(':'); colon != std::string::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return address;
  return port.empty() ? host : host + ":" + port;
}

std::string defaultHubAddress() {
  return ZELKO_DEFAULT_HUB;
}

bool isDefaultHub(const std::string& address) {
  return net::sharedHubFor(address) == defaultHubAddress();
}

std::string noAccountWords(const std::string& address) {
  if (isDefaultHub(address)) return "No account has that username.";
  return "No account has that username on " + relayHostOf(address) +
         ". If yours was made on Corvel's relay or another, sign in there: go back to it first in Settings "
         "\u203a Routes.";
}

std::string noBackupHereWords(const std::string& address) {
  if (isDefaultHub(address)) return "";
  return " (" + relayHostOf(address) +
         "; if your account was made on another relay, go back and change the relay in Settings \u203a "
         "Routes "
         "first, or it is made anew here without its friends and circles)";
}

std::optional<std::string> signInRelayWords(const std::string& address) {
  if (isDefaultHub(address)) return std::nullopt;
  std::string relay = net::relayInUseWords(address);
  const std::string own = "Your own relay: ";
  if (const auto at = relay.find(own); at != std::string::npos)
    relay.replace(at, own.size(), "your own relay, ");
  return "You are signing in on " + relay +
         ". An account is kept on the relay it was made on: to sign in to one made on Corvel's relay, go "
         "back "
         "to it first in Settings \u203a Routes.";
}

std::string SignInChecks::usernameOf(const std::string& typed) {
  return people::tidyHandle(typed);
}

std::optional<std::string> SignInChecks::passwordProblem(const std::string& username,
                                                         const std::string& password, bool needsCode,
                                                         const std::string& code) {
  if (!people::goodUsername(username)) return "That isn't a username.";
  // Passed as typed: spaces alone are a password.
  if (password.empty()) return "Type your password.";
  if (needsCode && base::trimmed(code).empty()) return "Type the code from the text.";
  return std::nullopt;
}

net::Words SignInChecks::wordsOf(const std::string& typed) {
  return net::AccountCrypto::tidyWords(typed);
}

std::optional<std::string> SignInChecks::wordsProblem(const net::Words& words) {
  for (const auto& word : words)
    if (!net::AccountCrypto::isWord(word))
      return "\"" + word + "\" isn't one of the recovery words. Check its spelling.";
  if (words.size() != 12 && words.size() != 24)
    return "That is " + std::to_string(words.size()) + " words. There are 12.";
  return std::nullopt;
}

std::optional<std::string> SignInChecks::newPasswordProblem(const std::string& password) {
  if (password.size() < 10) return "A password is at least 10 characters.";
  return std::nullopt;
}

SignInFailure SignInFailure::of(std::exception_ptr failure, const std::string& relayAddress) {
  try {
    std::rethrow_exception(failure);
  } catch (const net::AccountNeedsCode&) {
    return {true, std::nullopt};
  } catch (const net::AccountNotFound&) {
    return {false, noAccountWords(relayAddress)};
  } catch (const net::AccountError& error) {
    return {false, std::string(error.what())};
  } catch (...) {
  }
  return {false, "That did not work. Try again."};
}

}  // namespace settings

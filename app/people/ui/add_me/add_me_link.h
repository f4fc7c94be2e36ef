#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/site_host.h"

namespace people {

// What an add-me link names: the username (lower case, a good username), and, after "#", a key prefix of
// 8 to 32 hex digits, then "@" and the relay host the person lives on. Links of the app's own scheme
// ("zelkomsg://add/") and of the maker's web sites are read; any other address names nobody.
std::optional<std::string> addLinkUsername(const std::string& link);
std::optional<std::string> addLinkKey(const std::string& link);
// Only with a key prefix.
std::optional<std::string> addLinkRelay(const std::string& link);

// The user's own link: the maker's first site host as web origin, or the app's own scheme where the
// deployment names no site; then "#" and the account id when it is 32 lowercase hex digits, and "@" and the
// relay host the user's links carry when there is one (only after an id, where readers look for it).
std::string addMeLink(const std::string& username, const std::optional<std::string>& accountId,
                      const std::optional<std::string>& relayHost,
                      const std::vector<std::string>& siteHosts = core::siteHosts());

// Where to look the named person up, and what to tell the user first.
struct AddPlan {
  std::string first;
  std::optional<std::string> note;
  std::optional<std::string> second;  // tried after the first fails
  bool operator==(const AddPlan&) const = default;
};

// The relays as the plan sees them.
struct AddPlanRelays {
  std::function<bool(const std::string& host)> isHere;  // a home relay of this device
  std::string hubUrl;                                   // the relay in use
  std::optional<std::string> ownLinkHost;               // the host the user's own links carry
  bool onDefault = true;                                // the relay in use is the built-in default
  std::string relayWords;                               // how the relay in use is named to the user
};

AddPlan addPlan(const std::string& username, bool keyPresent, const AddPlanRelays& relays,
                const std::optional<std::string>& relay);

std::string addMeOtherRelayWords(const std::string& relay, const std::string& name);
std::string addMeUnnamedWords(const std::string& relayWords, const std::string& name);
std::string addMeElsewhereWords(const std::string& relayWords, const std::string& name);

// The host the default relay goes by in handles, and the sample host of the notes.
inline constexpr const char* kDefaultRelayHandleHost = "relay.corvel.example";
inline constexpr const char* kSampleRelayHost = "relay.example.org";

}  // namespace people

#include "app/people/ui/add_me/add_me_link.h"

#include <algorithm>
#include <cctype>

#include "app/core/state/site_host.h"
#include "app/people/ui/add_friend_drawer/add_friend_drawer.h"
#include "base/text.h"

namespace people {
namespace {

constexpr std::string_view kAppScheme = "zelkomsg://add/";

bool goodRelayHost(const std::string& host) {
  return goodAddress("abc@" + host);
}

// The part after "/add/" of a link this app reads, or none.
std::optional<std::string> addPart(const std::string& raw) {
  const std::string link(base::trimmed(raw));
  const std::string lower = base::asciiLower(link);
  if (lower.rfind(kAppScheme, 0) == 0) return link.substr(kAppScheme.size());
  for (const std::string_view scheme : {std::string_view("https://"), std::string_view("http://")}) {
    if (lower.rfind(scheme, 0) != 0) continue;
    const std::size_t slash = link.find('/', scheme.size());
    if (slash == std::string::npos) return std::nullopt;
    std::string host = lower.substr(scheme.size(), slash - scheme.size());
    if (host.rfind("www.", 0) == 0) host = host.substr(4);
    if (!core::isSiteHost(host)) return std::nullopt;
    if (lower.compare(slash, 5, "/add/") != 0) return std::nullopt;
    return link.substr(slash + 5);
  }
  return std::nullopt;
}

std::optional<std::string> fragmentOf(const std::string& link) {
  const std::optional<std::string> part = addPart(link);
  if (!part) return std::nullopt;
  const std::size_t hash = part->find('#');
  if (hash == std::string::npos) return std::nullopt;
  return base::asciiLower(part->substr(hash + 1));
}

}  // namespace

std::optional<std::string> addLinkUsername(const std::string& link) {
  const std::optional<std::string> part = addPart(link);
  if (!part) return std::nullopt;
  std::string name = part->substr(0, part->find_first_of("#?/"));
  if (!name.empty() && name.front() == '@') name.erase(0, 1);
  name = base::asciiLower(name);
  if (!goodUsername(name)) return std::nullopt;
  return name;
}

std::optional<std::string> addLinkKey(const std::string& link) {
  const std::optional<std::string> fragment = fragmentOf(link);
  if (!fragment) return std::nullopt;
  const std::string key = fragment->substr(0, fragment->find('@'));
  if (key.size() < 8 || key.size() > 32) return std::nullopt;
  if (!std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isxdigit(c); }))
    return std::nullopt;
  return key;
}

std::optional<std::string> addLinkRelay(const std::string& link) {
  if (!addLinkKey(link)) return std::nullopt;
  const std::string fragment = *fragmentOf(link);
  const std::size_t at = fragment.find('@');
  if (at == std::string::npos) return std::nullopt;
  const std::string host = fragment.substr(at + 1);
  if (!goodRelayHost(host)) return std::nullopt;
  return host;
}

std::string addMeLink(const std::string& username, const std::optional<std::string>& accountId,
                      const std::optional<std::string>& relayHost, const std::vector<std::string>& sites) {
  std::string link =
      sites.empty() ? std::string(kAppScheme) + username : "https://" + sites.front() + "/add/" + username;
  const bool wholeId = accountId && accountId->size() == 32 &&
                       std::all_of(accountId->begin(), accountId->end(),
                                   [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  if (!wholeId) return link;
  link += "#" + *accountId;
  if (relayHost && !relayHost->empty()) link += "@" + *relayHost;
  return link;
}

std::string addMeOtherRelayWords(const std::string& relay, const std::string& name) {
  return "@" + name + " is on " + relay +
         ", another relay than yours. The request goes from your relay to theirs, where both pass messages "
         "to "
         "each other; if they don't yet, it is sent again by itself for two weeks.";
}

std::string addMeUnnamedWords(const std::string& relayWords, const std::string& name) {
  return "You use " + relayWords + ", and this link names no relay. @" + name +
         " is looked for there first, then on Corvel's relay; either way it is only ever the person whose "
         "link "
         "this is.";
}

std::string addMeElsewhereWords(const std::string& relayWords, const std::string& name) {
  return "You use " + relayWords + ". @" + name +
         " is looked up there, so this may be someone other than the person who shared the link, or nobody. "
         "If "
         "they are on another relay, add them as @" +
         name + "@" + kSampleRelayHost + " in Add a friend instead.";
}

AddPlan addPlan(const std::string& username, bool keyPresent, const AddPlanRelays& relays,
                const std::optional<std::string>& relay) {
  if (relay) {
    const bool own = relays.ownLinkHost && *relays.ownLinkHost == *relay;
    const bool home = relays.isHere && relays.isHere(*relay);
    if (!own && !home) return {username + "@" + *relay, addMeOtherRelayWords(*relay, username), std::nullopt};
    return {username, std::nullopt, std::nullopt};
  }
  if (relays.onDefault) return {username, std::nullopt, std::nullopt};
  if (keyPresent)
    return {username, addMeUnnamedWords(relays.relayWords, username),
            username + "@" + kDefaultRelayHandleHost};
  return {username, addMeElsewhereWords(relays.relayWords, username), std::nullopt};
}

}  // namespace people

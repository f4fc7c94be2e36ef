#include "app/net/account/account_profiles.h"

#include <unistd.h>

#include <set>

namespace net {
namespace {

std::vector<base::Json> circlesOf(const MeStore& store) {
  auto parsed = base::parseJson(store.choice("circles", "[]"));
  if (!parsed || !parsed->is_array()) return {};
  return std::vector<base::Json>(parsed->begin(), parsed->end());
}

std::string idOf(const base::Json& circle) {
  return circle.is_object() ? base::readString(circle, "id") : std::string();
}

}  // namespace

AccountBackup AppAccountProfiles::fill(const AccountBackup& backup, const MeStore* store) const {
  std::vector<base::Json> circles = store ? circlesOf(*store) : std::vector<base::Json>();
  return backup.copyWith(std::move(circles), friends ? friends() : std::vector<base::Json>(),
                         store ? store->choice("me_username") : std::string(),
                         store ? store->choice("me_display") : std::string(),
                         store ? store->choice("me_bio") : std::string(),
                         store ? store->choice("kept_key") : std::string());
}

void AppAccountProfiles::apply(const AccountBackup& backup, MeStore* store) const {
  if (!store) return;
  store->set("me_username", backup.username);
  store->set("me_display", backup.displayName);
  store->set("me_bio", backup.bio);
  if (backup.keptKey.size() == 64) store->set("kept_key", backup.keptKey);
  base::Json circles = base::Json::array();
  for (const auto& c : backup.circles)
    circles.push_back(c);
  store->set("circles", base::compact(circles));
  store->set("circles_gone", "[]");
  if (keepFriends) keepFriends(backup.friends);
}

void AppAccountProfiles::takeIn(const AccountBackup& backup, MeStore* store) const {
  if (!store) return;
  if (takeFriends) takeFriends(backup.friends);
  std::vector<base::Json> joined = circlesOf(*store);
  std::set<std::string> known;
  for (const auto& c : joined)
    known.insert(idOf(c));
  if (auto gone = base::parseJson(store->choice("circles_gone", "[]")); gone && gone->is_array())
    for (const auto& g : *gone)
      if (g.is_string()) known.insert(g.get<std::string>());
  bool added = false;
  for (const auto& c : backup.circles)
    if (!idOf(c).empty() && known.insert(idOf(c)).second) {
      joined.push_back(c);
      added = true;
    }
  if (added) {
    base::Json all = base::Json::array();
    for (const auto& c : joined)
      all.push_back(c);
    store->set("circles", base::compact(all));
  }
}

bool AppAccountProfiles::fresh(const MeStore& store) const {
  return !(paired && paired()) && store.choice("me_username").empty() && (!friends || friends().empty()) &&
         circlesOf(store).empty();
}

std::string AppAccountProfiles::deviceName() const {
  std::string host;
  if (hostName) {
    host = hostName();
  } else {
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) == 0) host = buf;
  }
  return host.empty() || host == "localhost" ? "Computer" : "Computer · " + host;
}

}  // namespace net

#include "app/net/account/account_profiles.h"

#include <unistd.h>

#include <filesystem>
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

base::Task<void> AppAccountProfiles::stopAll() const {
  try {
    if (services.hasPush && services.hasPush() && services.dropPush) {
      services.dropPush();
      co_await base::sleep(base::Millis(300));
    }
  } catch (...) {
  }
  try {
    if (services.shutdownNet) co_await services.shutdownNet();
  } catch (...) {
  }
}

void AppAccountProfiles::forget(MeStore* store) const {
  if (!store) return;
  for (const char* key : {"me_username", "me_display", "me_bio", "kept_key"})
    store->set(key, "");
  store->set("circles", "[]");
  for (const char* key :
       {"history_n", "history_done", "history_tries", "history_last", "history_answered", "history_note",
        "history_empty", "history_partial", "since_last", "since_by", "since_asks", "since_done",
        "copies_out", "read_out", "acct_strangers", "linked_hubs"})
    store->set(key, "");
  if (standalone && standalone()) {
    static const std::pair<const char*, const char*> empties[] = {
        {"circles_gone", "[]"},      {"circles_seen", "{}"},      {"circles_was", "{}"},
        {"circles_last_join", "{}"}, {"circles_joined_at", "{}"}, {"circles_joins", "{}"},
        {"circles_announce", "[]"},  {"circles_system", "{}"},    {"circle_invites", "[]"},
        {"circles_joined", "{}"},    {"voice_read", "{}"}};
    for (const auto& [key, empty] : empties)
      if (const std::string v = store->choice(key); !v.empty() && v != empty) store->set(key, empty);
  }
  if (keepFriends) keepFriends({});
}

base::Task<void> AppAccountProfiles::wipe() const {
  try {
    if (services.wipeFilesStore) services.wipeFilesStore();
  } catch (...) {
  }
  try {
    if (services.signOutInboxes) co_await services.signOutInboxes();
  } catch (...) {
  }
  const std::string data = services.dataFolder ? services.dataFolder() : std::string();
  if (data.empty()) co_return;
  std::vector<std::string> folders = {"recordings", "voicechanger", "relay",  "tdlib",
                                      "signal",     "whatsapp",     "matrix", "gmessages"};
  if (services.helperNetworks)
    for (const auto& n : services.helperNetworks())
      folders.push_back(n);
  for (const auto& name : folders) {
    // Only plain names: a network's id must never reach outside the data folder.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") continue;
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(data) / name, ec);
  }
}

}  // namespace net

#include "relay/accounts/kept_services.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/failure.h"
#include "base/private_file.h"
#include "relay/hub/hub_crypto.h"

namespace relay {

namespace {

constexpr std::size_t kMostUsersListed = 1'000;

base::OrderedJson said(const std::string& dir, bool ok, const std::string& err = {}) {
  base::OrderedJson answer;
  answer["dir"] = dir;
  answer["ok"] = ok;
  if (!err.empty()) answer["err"] = err;
  return answer;
}

bool isId(const std::string& text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace

KeptServices::KeptServices(const std::filesystem::path& folder, CreditBook::Now now,
                           const std::vector<std::string>& admins)
    : now_(now),
      directory_(folder / "directory", now),
      accounts_(folder / "accounts", now,
                [this](const std::string& name) { return directory_.idOfName(UserDirectory::tidy(name)); }),
      credit_(folder / "credit.json", now),
      door_(credit_, now) {
  for (const auto& key : admins) {
    const auto bytes = base::fromBase64(key);
    if (!bytes || !crypto::isKey(*bytes))
      throw zelko::Failure("An administrator key isn't a public key: " + key);
    admins_.insert(crypto::nameOf(*bytes));
  }
}

std::vector<std::string> KeptServices::readAdmins(const std::filesystem::path& file) {
  const auto bytes = base::readFileBytes(file);
  if (!bytes) throw zelko::Failure("There is no administrators file " + file.string() + ".");
  std::vector<std::string> keys;
  std::string text = base::textOf(*bytes);
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto end = std::min(text.find('\n', start), text.size());
    std::string line = text.substr(start, end - start);
    const auto first = line.find_first_not_of(" \t\r");
    line = first == std::string::npos ? std::string()
                                      : line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
    if (!line.empty() && line[0] != '#') {
      const auto key = base::fromBase64(line);
      if (!key || !crypto::isKey(*key))
        throw zelko::Failure("A line of " + file.string() + " isn't an administrator's public key.");
      keys.push_back(line);
    }
    start = end + 1;
  }
  return keys;
}

void KeptServices::tellCredit(const ServiceAsker& asker, const Say& say, const char* dir) {
  base::OrderedJson answer;
  answer["dir"] = dir;
  credit_.fields(asker.id, answer);
  say(answer);
}

bool KeptServices::take(const ServiceAsker& asker, const base::Json& request, const Say& say) {
  const std::string dir = base::readString(request, "dir");
  if (AccountBook::isAccountWord(dir)) {
    say(accounts_.answer(asker, request));
    return true;
  }
  if (dir == "hello") {
    auto answer = directory_.answer(asker, request);
    if (answer && answer->value("dir", "") == "hello") credit_.fields(asker.id, *answer);
    if (answer) say(*answer);
    // Gifts that waited for the account are shown once it is back.
    if (auto gifts = credit_.giftsOf(asker.id); !gifts.empty()) {
      base::OrderedJson list;
      list["dir"] = "tirls-gifts";
      list["list"] = std::move(gifts);
      credit_.fields(asker.id, list);
      say(list);
    }
    return true;
  }
  if (dir == "tirls?") {
    tellCredit(asker, say, "tirls");
    return true;
  }
  if ((dir == "tirls-seen" || dir == "showcase") && !creditChanges_.take(asker.id, now_())) {
    if (dir == "showcase")
      say(base::OrderedJson{
          {"dir", "err"}, {"about", dir}, {"err", "Too many directory requests. Try again in an hour."}});
    return true;
  }
  if (dir == "tirls-seen") {
    std::vector<std::string> ids;
    if (request.contains("ids") && request["ids"].is_array() &&
        request["ids"].size() <= CreditBook::kMostGifts)
      for (const auto& item : request["ids"])
        if (item.is_string()) ids.push_back(item);
    try {
      credit_.seen(asker.id, ids);
    } catch (const std::exception&) {
      // Not kept: the gifts are shown again next time, which is the safe side.
    }
    return true;
  }
  if (dir == "showcase") {
    const std::string badge = base::readString(request, "badge");
    try {
      if (!credit_.show(asker.id, badge)) {
        base::OrderedJson answer{
            {"dir", "err"}, {"about", "showcase"}, {"err", "You don't have that badge."}};
        say(answer);
        return true;
      }
    } catch (const std::exception&) {
      say(base::OrderedJson{
          {"dir", "err"}, {"about", "showcase"}, {"err", "The relay couldn't keep that. Try again later."}});
      return true;
    }
    tellCredit(asker, say, "tirls");
    return true;
  }
  if (dir == "shop-buy") {
    say(base::OrderedJson{{"dir", "err"}, {"about", "shop-buy"}, {"err", "This server has no shop."}});
    return true;
  }
  if (dir.rfind("admin-", 0) == 0) {
    say(admin(asker, dir, request));
    return true;
  }
  if (UserDirectory::takes(dir)) {
    if (auto answer = directory_.answer(asker, request)) say(*answer);
    return true;
  }
  return false;
}

std::string KeptServices::holderOf(const base::Json& request) const {
  const std::string to = base::readString(request, "to");
  if (isId(to)) return to;
  return directory_.idOfName(UserDirectory::tidy(to)).value_or(std::string());
}

base::OrderedJson KeptServices::admin(const ServiceAsker& asker, const std::string& dir,
                                      const base::Json& request) {
  const std::string reply = dir == "admin-login" ? "admin" : dir;
  // The signed-in key is the proof; "user" and "pass" are not checked against anything built in.
  if (!isAdmin(asker)) return said(reply, false, "That isn't right.");
  try {
    if (dir == "admin-login") return said(reply, true);
    if (dir == "admin-users") {
      auto answer = said(reply, true);
      answer["list"] = base::OrderedJson::array();
      directory_.forEach([&](const DirectoryEntry& entry) {
        if (answer["list"].size() >= kMostUsersListed) return;
        const CreditHolder* holder = credit_.holder(entry.id);
        answer["list"].push_back(base::OrderedJson{{"id", entry.id},
                                                   {"name", entry.name},
                                                   {"listed", entry.listed},
                                                   {"tirls", holder ? holder->n : 0}});
      });
      return answer;
    }
    if (dir == "admin-log") {
      auto answer = said(reply, true);
      answer["list"] = base::OrderedJson::array();
      for (const auto& entry : credit_.log())
        answer["list"].push_back(entry);
      return answer;
    }
    const std::string to = holderOf(request);
    if (to.empty()) return said(reply, false, "There is no such account here.");
    if (dir == "admin-give") {
      const auto tirls = base::readInt(request, "tirls");
      const std::string why = base::readString(request, "why").substr(0, 200);
      const auto n = tirls ? credit_.give(asker.id, to, *tirls, why) : std::nullopt;
      if (!n) return said(reply, false, "That amount can't be given.");
      auto answer = said(reply, true);
      answer["n"] = *n;
      return answer;
    }
    const char* what = dir == "admin-badge"  ? "badge"
                       : dir == "admin-own"  ? "own"
                       : dir == "admin-pack" ? "pack"
                                             : nullptr;
    if (!what) return said(reply, false, "The relay said no.");
    const std::string item = base::readString(request, dir == "admin-badge" ? "badge"
                                                       : dir == "admin-own" ? "item"
                                                                            : "pack");
    if (!request.contains("on") || !request["on"].is_boolean())
      return said(reply, false, "That request can't be read.");
    if (!credit_.mark(asker.id, what, to, item, request["on"].get<bool>()))
      return said(reply, false, "That can't be changed.");
    return said(reply, true);
  } catch (const std::exception&) {
    return said(reply, false, "The relay couldn't keep that. Try again later.");
  }
}

}  // namespace relay

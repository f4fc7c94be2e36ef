#include "relay/directory/user_directory.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "relay/hub/hub_crypto.h"

namespace relay {

namespace {

constexpr const char* kNameKeyLabel = "zelko-name v1|";
constexpr const char* kBusy = "Too many directory requests. Try again in an hour.";
constexpr const char* kUnreadable = "That request can't be read.";

constexpr std::array<const char*, 6> kOutsideLinks = {"link", "code", "text", "check", "proof", "follows"};
constexpr std::array<const char*, 13> kWords = {"hello",          "listed", "forget", "claim",  "release",
                                                "name",           "whois",  "watch",  "unlink", "referral?",
                                                "referral-claim", "kept",   "badges"};

bool isKeyHex(const std::string& text, std::size_t n) {
  return text.size() == n && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

base::OrderedJson err(const std::string& about, const std::string& sentence, const base::Json& request) {
  base::OrderedJson answer;
  answer["dir"] = "err";
  answer["about"] = about;
  answer["err"] = sentence;
  if (request.contains("p") && request["p"].is_string()) answer["p"] = request["p"];
  return answer;
}

base::OrderedJson reply(const std::string& dir) {
  base::OrderedJson answer;
  answer["dir"] = dir;
  return answer;
}

}  // namespace

base::OrderedJson DirectoryEntry::toJson() const {
  base::OrderedJson json;
  json["id"] = id;
  json["key"] = key;
  json["name"] = name;
  json["listed"] = listed;
  json["watch"] = watch;
  json["since"] = since;
  return json;
}

std::optional<DirectoryEntry> DirectoryEntry::fromJson(const base::Json& json) {
  if (!json.is_object() || !isKeyHex(base::readString(json, "id"), 32)) return std::nullopt;
  DirectoryEntry entry;
  entry.id = base::readString(json, "id");
  entry.key = base::readString(json, "key");
  entry.name = base::readString(json, "name");
  entry.listed = base::readTrue(json, "listed");
  if (const auto it = json.find("watch"); it != json.end() && it->is_array())
    for (const auto& item : *it)
      if (item.is_string() && entry.watch.size() < UserDirectory::kMostWatch) entry.watch.push_back(item);
  entry.since = base::readInt(json, "since").value_or(0);
  return entry;
}

UserDirectory::UserDirectory(std::filesystem::path folder, Now now)
    : shelf_(folder), kept_(folder / "kept"), now_(std::move(now)) {
  shelf_.forEach([&](const base::Json& json) {
    auto entry = DirectoryEntry::fromJson(json);
    if (!entry) return;
    // Two files naming one username can only come from damage; the first one read keeps it.
    if (!entry->name.empty() && !idOfName_.emplace(entry->name, entry->id).second) entry->name.clear();
    entries_[entry->id] = std::move(*entry);
  });
}

std::string UserDirectory::tidy(std::string_view name) {
  const auto first = name.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  std::string out(name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1));
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  out.erase(0, std::min(out.size(), out.find_first_not_of('@')));
  return out;
}

bool UserDirectory::goodUsername(const std::string& tidied) {
  // 3 to 20 of a-z, 0-9, "." and "_", starting with a letter or digit, never two dots in a row.
  auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  if (tidied.size() < 3 || tidied.size() > 20 || !alnum(tidied[0])) return false;
  for (std::size_t i = 1; i < tidied.size(); ++i) {
    const char c = tidied[i];
    if (!alnum(c) && c != '.' && c != '_') return false;
    if (c == '.' && tidied[i - 1] == '.') return false;
  }
  return true;
}

std::string UserDirectory::nameKeyOf(const std::string& tidied) {
  return crypto::sha256Hex(std::string(kNameKeyLabel) + tidied);
}

bool UserDirectory::takes(const std::string& dir) {
  return std::any_of(kWords.begin(), kWords.end(), [&](const char* w) { return dir == w; }) ||
         std::any_of(kOutsideLinks.begin(), kOutsideLinks.end(), [&](const char* w) { return dir == w; }) ||
         dir == "curl-keep" || dir == "curl-kept";
}

std::optional<std::string> UserDirectory::idOfName(const std::string& name) const {
  const auto it = idOfName_.find(name);
  if (it == idOfName_.end()) return std::nullopt;
  return it->second;
}

const DirectoryEntry* UserDirectory::entry(const std::string& id) const {
  const auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : &it->second;
}

void UserDirectory::forEach(const std::function<void(const DirectoryEntry&)>& each) const {
  for (const auto& [id, entry] : entries_)
    each(entry);
}

DirectoryEntry& UserDirectory::entryOf(const ServiceAsker& asker) {
  auto [it, fresh] = entries_.try_emplace(asker.id);
  if (fresh) {
    it->second.id = asker.id;
    it->second.since = now_();
  }
  it->second.key = asker.key;
  return it->second;
}

void UserDirectory::keep(const DirectoryEntry& entry) {
  shelf_.put(entry.id, entry.toJson());
}

std::optional<base::OrderedJson> UserDirectory::answer(const ServiceAsker& asker, const base::Json& request) {
  const std::string dir = base::readString(request, "dir");
  const std::int64_t now = now_();
  if (!isKeyHex(asker.id, 32)) return err(dir, kUnreadable, request);

  if (dir == "whois") {
    if (!lookups_.take(asker.id, now)) return err(dir, "Too many lookups. Try again in an hour.", request);
    if (!request.contains("name") || !request["name"].is_string() ||
        request["name"].get_ref<const std::string&>().size() > 64)
      return err(dir, kUnreadable, request);
    const std::string name = tidy(request["name"].get<std::string>());
    base::OrderedJson answer = reply("whois");
    answer["name"] = name;
    const auto id = idOfName(name);
    const DirectoryEntry* found = id ? entry(*id) : nullptr;
    if (!found) {
      answer["none"] = true;
    } else {
      answer["id"] = found->id;
      answer["key"] = found->key;
    }
    return answer;
  }
  if (dir == "name") {
    base::OrderedJson answer = reply("name");
    const DirectoryEntry* own = entry(asker.id);
    if (own && !own->name.empty()) {
      answer["k"] = nameKeyOf(own->name);
      answer["n"] = own->name;
    }
    return answer;
  }
  if (dir == "hello") {
    base::OrderedJson answer = reply("hello");
    const DirectoryEntry* own = entry(asker.id);
    answer["ways"] = base::OrderedJson::object();
    answer["links"] = base::OrderedJson::array();
    answer["listed"] = own != nullptr && own->listed;
    return answer;
  }
  if (dir == "unlink") {
    // No outside account is ever linked here, so every unlink is already done.
    base::OrderedJson answer = reply("unlinked");
    if (request.contains("p") && request["p"].is_string()) answer["p"] = request["p"];
    return answer;
  }
  if (std::any_of(kOutsideLinks.begin(), kOutsideLinks.end(), [&](const char* w) { return dir == w; }))
    return err(dir, "This server can't link outside accounts or phone numbers.", request);
  if (dir == "referral?" || dir == "referral-claim")
    return err(dir, "This server has no referrals.", request);
  if (dir == "kept" || dir == "curl-keep" || dir == "curl-kept") return keptCopy(asker, dir, request);
  if (dir == "badges") return err(dir, "This server keeps no verified badges.", request);

  // Everything below changes the entry and writes it.
  if (!changes_.take(asker.id, now)) return err(dir, kBusy, request);
  DirectoryEntry& own = entryOf(asker);
  DirectoryEntry before = own;
  std::optional<base::OrderedJson> answer;
  if (dir == "claim") {
    const std::string name = request.contains("name") && request["name"].is_string() &&
                                     request["name"].get_ref<const std::string&>().size() <= 64
                                 ? tidy(request["name"].get<std::string>())
                                 : std::string();
    answer = reply("claim");
    const auto holder = idOfName(name);
    if (!goodUsername(name)) {
      (*answer)["ok"] = false;
      (*answer)["err"] = "bad";
    } else if (holder && *holder != asker.id) {
      (*answer)["ok"] = false;
      (*answer)["err"] = "taken";
    } else {
      own.name = name;
      (*answer)["ok"] = true;
      (*answer)["name"] = name;
    }
  } else if (dir == "release") {
    own.name.clear();
    answer = reply("released");
    (*answer)["ok"] = true;
  } else if (dir == "listed") {
    if (!request.contains("on") || !request["on"].is_boolean()) return err(dir, kUnreadable, request);
    own.listed = request["on"].get<bool>();
    answer = reply("listed");
    (*answer)["on"] = own.listed;
  } else if (dir == "forget") {
    own.listed = false;
    own.watch.clear();
    answer = reply("forgotten");
  } else if (dir == "watch") {
    auto keys = [&](const char* field) -> std::optional<std::vector<std::string>> {
      std::vector<std::string> out;
      if (!request.contains(field)) return out;
      if (!request[field].is_array() || request[field].size() > 400) return std::nullopt;
      for (const auto& item : request[field]) {
        if (!item.is_string() || !isKeyHex(item.get<std::string>(), 64)) return std::nullopt;
        out.push_back(item.get<std::string>());
      }
      return out;
    };
    const auto add = keys("add"), gone = keys("remove");
    if (!add || !gone) return err(dir, kUnreadable, request);
    std::unordered_set<std::string> dropped(gone->begin(), gone->end());
    std::erase_if(own.watch, [&](const std::string& k) { return dropped.contains(k); });
    std::unordered_set<std::string> held(own.watch.begin(), own.watch.end());
    for (const auto& k : *add)
      if (own.watch.size() < kMostWatch && held.insert(k).second) own.watch.push_back(k);
  }
  try {
    keep(own);
  } catch (const std::exception&) {
    own = before;
    return err(dir, "The relay couldn't keep that. Try again later.", request);
  }
  if (before.name != own.name) {
    if (!before.name.empty()) idOfName_.erase(before.name);
    if (!own.name.empty()) idOfName_[own.name] = own.id;
  }
  return answer;
}

// "curl-keep" keeps the sealed copy of the account's kept data; "curl-kept" gives it back. The kept lists
// ("kept") are written by no request a relay takes, so that answer carries no copy.
std::optional<base::OrderedJson> UserDirectory::keptCopy(const ServiceAsker& asker, const std::string& dir,
                                                         const base::Json& request) {
  const std::int64_t now = now_();
  base::OrderedJson answer = reply(dir);
  if (dir == "kept") return answer;
  try {
    if (dir == "curl-kept") {
      if (!reads_.take(asker.id, now)) return err(dir, kBusy, request);
      if (const auto copy = kept_.get(asker.id)) answer["blob"] = base::readString(*copy, "blob");
      return answer;
    }
    if (!request.contains("blob") || !request["blob"].is_string() ||
        request["blob"].get_ref<const std::string&>().size() > kMostKeptCopy ||
        !base::fromBase64(request["blob"].get<std::string>()))
      return err(dir, kUnreadable, request);
    if (!changes_.take(asker.id, now)) return err(dir, kBusy, request);
    kept_.put(asker.id, base::OrderedJson{{"blob", request["blob"]}, {"at", now}});
    return answer;
  } catch (const std::exception&) {
    return err(dir, "The relay couldn't keep that. Try again later.", request);
  }
}

}  // namespace relay

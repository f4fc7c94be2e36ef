// The phone-texts link's conversations and messages as the facade's records.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/desktop/standalone/gm_web.h"
#include "base/private_file.h"
#include "base/text.h"

namespace desktop {
namespace fs = std::filesystem;
namespace {

// Fixed by the messaging service: the domain of its RCS business senders, and its own brand domain.
constexpr std::string_view kRcsBusinessSuffix = "@bot.rcs.google.com";
constexpr std::string_view kBrandDomain = "goog";
constexpr std::int64_t kWebThreadsBelow = -1'999'999'999;

std::string textForm(const base::Json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

std::string textOf(const base::Json& object, const char* key) {
  if (!object.is_object()) return "";
  auto found = object.find(key);
  return found == object.end() || found->is_null() ? "" : textForm(*found);
}

std::int64_t wholeOf(const base::Json& object, const char* key) {
  return base::readInt(object, key).value_or(0);
}

bool blank(std::string_view text) {
  return base::trimmed(text).empty();
}

std::optional<std::string> nonEmptyText(const base::Json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_string() || found->get<std::string>().empty()) return std::nullopt;
  return found->get<std::string>();
}

std::string beforeAt(std::string_view text) {
  return base::asciiLower(base::trimmed(text.substr(0, text.find('@'))));
}

std::vector<std::string> numbersOf(const std::vector<base::Json>& people, const char* key) {
  std::vector<std::string> numbers;
  for (const auto& person : people)
    numbers.push_back(textOf(person, key));
  return numbers;
}

}  // namespace

std::optional<std::string> GmWeb::base32(std::string_view text) {
  std::string input(base::trimmed(text));
  while (!input.empty() && input.back() == '=')
    input.pop_back();
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  std::string bytes;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (char c : input) {
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    const auto value = kAlphabet.find(upper);
    if (value == std::string_view::npos) return std::nullopt;
    buffer = (buffer << 5) | static_cast<std::uint32_t>(value);
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  if (!g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr) || blank(bytes))
    return std::nullopt;
  for (const char* p = bytes.c_str(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if ((c <= 0x1E) || (c >= 0x7F && c <= 0x9F)) return std::nullopt;
  }
  if (bytes.find('\0') != std::string::npos) return std::nullopt;
  return bytes;
}

std::optional<std::string> GmWeb::businessKey(std::string_view address) {
  const std::string trimmed(base::trimmed(address));
  const std::string lower = base::asciiLower(trimmed);
  if (lower.ends_with(kRcsBusinessSuffix)) {
    const std::string local = trimmed.substr(0, trimmed.size() - kRcsBusinessSuffix.size());
    std::string chosen = local;
    if (auto decoded = base32(local)) {
      std::size_t start = 0;
      while (start <= decoded->size()) {
        const std::size_t end = std::min(decoded->find('\x1f', start), decoded->size());
        const std::string piece = decoded->substr(start, end - start);
        if (!blank(piece)) {
          chosen = piece;
          break;
        }
        start = end + 1;
      }
    }
    const std::string key = beforeAt(chosen);
    if (key.empty()) return std::nullopt;
    return key;
  }
  const auto at = trimmed.find('@', 1);
  if (at == std::string::npos) return std::nullopt;
  const std::string domain = base::asciiLower(trimmed.substr(trimmed.rfind('@') + 1));
  if (domain == kBrandDomain || domain.ends_with("." + std::string(kBrandDomain))) {
    const std::string key = beforeAt(trimmed);
    if (key.empty()) return std::nullopt;
    return key;
  }
  return std::nullopt;
}

std::string GmWeb::personKey(std::string_view address) {
  if (auto business = businessKey(address)) return "business:" + *business;
  std::string digits;
  for (char c : address)
    if (c >= '0' && c <= '9') digits.push_back(c);
  if (digits.size() < 7) return base::asciiLower(base::trimmed(address));
  if (digits.size() <= 10) return digits;
  return digits.substr(digits.size() - 10);
}

std::string GmWeb::peopleKey(const std::vector<std::string>& addresses) {
  std::set<std::string> keys;
  for (const auto& address : addresses)
    keys.insert(personKey(address));
  std::string joined;
  for (const auto& key : keys)
    joined += (joined.empty() ? "" : ",") + key;
  return joined;
}

std::vector<base::Json> GmWeb::others(const base::Json& conversation) {
  std::vector<base::Json> people;
  const std::string outgoing = textOf(conversation, "outgoing");
  std::set<std::string> taken;
  auto list = conversation.find("people");
  if (list == conversation.end() || !list->is_array()) return people;
  for (const auto& person : *list) {
    if (!person.is_object() || base::readTrue(person, "me")) continue;
    if (!outgoing.empty() && textOf(person, "id") == outgoing) continue;
    if (!taken.insert(personKey(textOf(person, "number"))).second) continue;
    people.push_back(person);
  }
  return people;
}

bool GmWeb::owns(std::int64_t thread) const {
  return convByThread_.contains(thread) || thread < kWebThreadsBelow;
}

base::Json GmWeb::row(const base::Json& conversation) const {
  base::Json people = base::Json::array();
  const auto conversationName = nonEmptyText(conversation, "name");
  for (const auto& person : others(conversation)) {
    const std::string number = textOf(person, "number");
    const auto name = nonEmptyText(person, "name");
    if (businessKey(number)) {
      const auto business = name ? name : conversationName;
      people.push_back({{"address", number},
                        {"name", nullptr},
                        {"business", business ? base::Json(*business) : base::Json(nullptr)}});
    } else {
      people.push_back({{"address", number}, {"name", name ? base::Json(*name) : base::Json(nullptr)}});
    }
  }
  const bool group = base::readTrue(conversation, "group");
  const std::string name = textOf(conversation, "name");
  return {{"id", threadOf(textOf(conversation, "id"))},
          {"date", wholeOf(conversation, "time")},
          {"count", 1},
          {"people", std::move(people)},
          {"snippet", textOf(conversation, "snippet")},
          {"unread", base::readTrue(conversation, "unread")},
          {"archived", base::readTrue(conversation, "archived")},
          {"pinned", base::readTrue(conversation, "pinned")},
          {"muted", false},
          {"name", group && !name.empty() ? base::Json(name) : base::Json(nullptr)},
          {"draft", nullptr},
          {"blocked", false},
          {"group", nullptr},
          {"encrypted", false},
          {"error", false},
          {"heard", nullptr},
          {"gm", true},
          {"rcs", base::readTrue(conversation, "rcs")}};
}

std::vector<base::Json> GmWeb::fold(std::vector<base::Json> rows, bool archived) const {
  if (!paired_ || conversations_.empty()) return rows;
  std::vector<const base::Json*> taken;
  std::set<std::string> keys;
  for (const auto& [id, conversation] : conversations_) {
    if (archived && !base::readTrue(conversation, "archived")) continue;
    taken.push_back(&conversation);
    keys.insert(peopleKey(numbersOf(others(conversation), "number")));
  }
  std::vector<base::Json> folded;
  for (auto& phoneRow : rows) {
    std::vector<base::Json> people;
    if (auto list = phoneRow.find("people"); list != phoneRow.end() && list->is_array())
      people.assign(list->begin(), list->end());
    const bool group = phoneRow.contains("group") && !phoneRow["group"].is_null();
    if (!group && keys.contains(peopleKey(numbersOf(people, "address")))) continue;
    folded.push_back(std::move(phoneRow));
  }
  for (const base::Json* conversation : taken)
    folded.push_back(row(*conversation));
  std::stable_sort(folded.begin(), folded.end(), [](const base::Json& a, const base::Json& b) {
    return wholeOf(a, "date") > wholeOf(b, "date");
  });
  return folded;
}

std::string GmWeb::state(std::string_view status, bool outgoing) {
  const auto has = [&](std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return status.find(word) != std::string_view::npos; });
  };
  if (!outgoing) return "received";
  if (has({"fail", "error", "canceled"})) return "failed";
  if (has({"sending", "yet_to_send", "resending"})) return "sending";
  if (has({"delivered"})) return "delivered";
  if (has({"display", "read"})) return "delivered";
  return "sent";
}

bool GmWeb::downloading(std::string_view status) {
  const std::string lower = base::asciiLower(status);
  if (!lower.starts_with("incoming_")) return false;
  for (std::string_view word :
       {"downloading", "retrying_auto_download", "retrying_manual_download", "awaiting_auto_download"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

std::optional<std::string> GmWeb::notDownloaded(std::string_view status) {
  static const std::map<std::string, std::string> kNotices = {
      {"incoming_yet_to_manual_download",
       "Picture message not downloaded: open it in Google Messages to download it"},
      {"incoming_download_failed", "Picture message could not be downloaded"},
      {"incoming_download_canceled", "Picture message could not be downloaded"},
      {"incoming_download_failed_too_large", "Picture message too large to download"},
      {"incoming_download_failed_sim_has_no_data", "Picture message not downloaded: no mobile data"},
      {"incoming_expired_or_not_available", "Picture message expired before it was downloaded"},
  };
  auto found = kNotices.find(base::asciiLower(status));
  if (found == kNotices.end()) return std::nullopt;
  return found->second;
}

base::Task<std::vector<base::Json>> GmWeb::messages(std::int64_t thread, std::int64_t limit) {
  std::vector<base::Json> list;
  const auto conv = convOf(thread);
  if (!conv) co_return list;
  base::Json arguments = base::Json::object();
  arguments["conv"] = *conv;
  arguments["count"] = std::clamp<std::int64_t>(limit, 1, 200);
  const base::Json answer = co_await ask(std::string("messages"), std::move(arguments));

  std::map<std::string, base::Json> people;
  if (const base::Json* conversation = conversations_.find(*conv))
    if (auto found = conversation->find("people"); found != conversation->end() && found->is_array())
      for (const auto& person : *found)
        if (person.is_object()) people[textOf(person, "id")] = person;

  auto items = answer.find("items");
  if (items == answer.end() || !items->is_array()) co_return list;
  for (const auto& item : *items) {
    if (!item.is_object()) continue;
    const std::string status = textOf(item, "status");
    if (status.find("tombstone") != std::string::npos || downloading(status)) continue;
    const std::string body = notDownloaded(status).value_or(textOf(item, "text"));
    const auto media = item.find("media");
    const bool hasMedia = media != item.end() && media->is_array() && !media->empty();
    if (blank(body) && !hasMedia) continue;

    base::Json reactions = base::Json::array();
    if (auto found = item.find("reactions"); found != item.end() && found->is_array())
      for (const auto& reaction : *found)
        if (auto emoji = nonEmptyText(reaction, "emoji")) reactions.push_back(*emoji);
    base::Json partMaps = base::Json::array();
    if (hasMedia) {
      for (const auto& file : *media) {
        if (!file.is_object()) continue;
        const std::string mediaId = textOf(file, "id");
        const std::int64_t number = hash("p:" + mediaId);
        parts_[number] = {{"key", textOf(file, "key")}, {"media", mediaId}, {"mime", textOf(file, "mime")}};
        auto name = file.find("name");
        partMaps.push_back({{"id", number},
                            {"type", textOf(file, "mime")},
                            {"name", name == file.end() ? base::Json(nullptr) : *name}});
      }
    }
    const bool outgoing = base::readTrue(item, "me");
    auto sender = people.find(textOf(item, "from"));
    list.push_back({{"id", hash("m:" + textOf(item, "id"))},
                    {"kind", "gm"},
                    {"address", sender == people.end() ? "" : textOf(sender->second, "number")},
                    {"body", body},
                    {"reactions", std::move(reactions)},
                    {"date", wholeOf(item, "time")},
                    {"outgoing", outgoing},
                    {"state", state(status, outgoing)},
                    {"read", true},
                    {"via", "gm"},
                    {"parts", std::move(partMaps)}});
  }
  std::stable_sort(list.begin(), list.end(), [](const base::Json& a, const base::Json& b) {
    return wholeOf(a, "date") > wholeOf(b, "date");
  });
  co_return list;
}

base::Task<void> GmWeb::markRead(std::int64_t thread) {
  try {
    const auto conv = convOf(thread);
    if (!conv) co_return;
    base::Json newest = base::Json::object();
    newest["conv"] = *conv;
    newest["count"] = 1;
    const base::Json answer = co_await ask(std::string("messages"), std::move(newest));
    auto items = answer.find("items");
    if (items == answer.end() || !items->is_array() || items->empty()) co_return;
    base::Json read = base::Json::object();
    read["conv"] = *conv;
    read["msg"] = textOf((*items)[0], "id");
    co_await ask(std::string("read"), std::move(read));
    if (base::Json* conversation = conversations_.find(*conv)) (*conversation)["unread"] = false;
    changes_.add(-1);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
}

std::optional<std::string> GmWeb::convFor(const std::vector<std::string>& addresses) const {
  const std::string wanted = peopleKey(addresses);
  for (const auto& [id, conversation] : conversations_)
    if (peopleKey(numbersOf(others(conversation), "number")) == wanted) return id;
  return std::nullopt;
}

base::Task<std::int64_t> GmWeb::send(std::string conv, std::string text) {
  base::Json arguments = base::Json::object();
  arguments["conv"] = conv;
  arguments["text"] = text;
  co_await ask(std::string("send"), std::move(arguments));
  const std::int64_t thread = threadOf(conv);
  changes_.add(thread);
  co_return thread;
}

base::Task<std::optional<base::Bytes>> GmWeb::part(std::int64_t number) {
  auto found = parts_.find(number);
  if (found == parts_.end() || !folder_) co_return std::nullopt;
  const base::Json reference = found->second;
  const fs::path media = *folder_ / "media";
  base::ensurePrivateFolder(media);
  const fs::path file = media / std::to_string(hash(textOf(reference, "media")));
  std::error_code ignored;
  if (!fs::exists(file, ignored)) {
    base::Json arguments = base::Json::object();
    arguments["media"] = textOf(reference, "media");
    arguments["key"] = textOf(reference, "key");
    arguments["path"] = file.string();
    try {
      co_await ask(std::string("media"), std::move(arguments));
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
      co_return std::nullopt;
    }
  }
  co_return base::readFileBytes(file);
}

}  // namespace desktop

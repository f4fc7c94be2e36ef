#include "app/net/account/account_backup.h"

#include <glib.h>
#include <zlib.h>

#include <chrono>

namespace net {
namespace {

std::int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::vector<std::string> splitSpaces(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(' ', start);
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// A text value that may be absent; a present value of another type makes the record unreadable.
bool optionalText(const base::Json& json, const char* key, std::string& out) {
  const auto it = json.find(key);
  if (it == json.end()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

bool optionalList(const base::Json& json, const char* key, std::vector<base::Json>& out) {
  const auto it = json.find(key);
  if (it == json.end()) return true;
  if (!it->is_array()) return false;
  out.assign(it->begin(), it->end());
  return true;
}

constexpr std::size_t kMostUnpacked = 4 << 20;

}  // namespace

AccountBackup::AccountBackup(std::vector<std::string> words, std::string identity, Named named)
    : words(std::move(words)),
      identity(std::move(identity)),
      mode(std::move(named.mode)),
      username(std::move(named.username)),
      displayName(std::move(named.displayName)),
      bio(std::move(named.bio)),
      keptKey(std::move(named.keptKey)),
      friends(std::move(named.friends)),
      circles(std::move(named.circles)),
      at(named.at.value_or(nowMs())) {}

std::string AccountBackup::wordsText() const {
  std::string out;
  for (const auto& w : words)
    out += (out.empty() ? "" : " ") + w;
  return out;
}

base::OrderedJson AccountBackup::toJson() const {
  base::OrderedJson j;
  j["v"] = 1;
  j["w"] = wordsText();
  j["i"] = identity;
  j["m"] = mode;
  j["u"] = username;
  j["n"] = displayName;
  j["b"] = bio;
  j["k"] = keptKey;
  j["f"] = base::OrderedJson::array();
  for (const auto& f : friends)
    j["f"].push_back(base::OrderedJson::parse(f.dump()));
  j["c"] = base::OrderedJson::array();
  for (const auto& c : circles)
    j["c"].push_back(base::OrderedJson::parse(c.dump()));
  j["at"] = at;
  return j;
}

std::optional<AccountBackup> AccountBackup::fromJson(const base::Json& json) {
  if (!json.is_object()) return std::nullopt;
  const auto v = json.find("v");
  if (v == json.end() || !v->is_number_integer() || v->get<std::int64_t>() != 1) return std::nullopt;
  const auto w = json.find("w");
  const auto i = json.find("i");
  if (w == json.end() || !w->is_string() || i == json.end() || !i->is_string()) return std::nullopt;
  Named named;
  if (!optionalText(json, "m", named.mode) || !optionalText(json, "u", named.username) ||
      !optionalText(json, "n", named.displayName) || !optionalText(json, "b", named.bio) ||
      !optionalText(json, "k", named.keptKey) || !optionalList(json, "f", named.friends) ||
      !optionalList(json, "c", named.circles))
    return std::nullopt;
  const auto at = json.find("at");
  if (at != json.end() && at->is_number()) named.at = static_cast<std::int64_t>(at->get<double>());
  return AccountBackup(splitSpaces(w->get<std::string>()), i->get<std::string>(), std::move(named));
}

AccountBackup AccountBackup::copyWith(std::vector<base::Json> newCircles, std::vector<base::Json> newFriends,
                                      std::optional<std::string> newUsername,
                                      std::optional<std::string> newDisplayName,
                                      std::optional<std::string> newBio,
                                      std::optional<std::string> newKeptKey) const {
  AccountBackup copy = *this;
  copy.circles = std::move(newCircles);
  copy.friends = std::move(newFriends);
  if (newUsername) copy.username = *newUsername;
  if (newDisplayName) copy.displayName = *newDisplayName;
  if (newBio) copy.bio = *newBio;
  if (newKeptKey) copy.keptKey = *newKeptKey;
  copy.at = nowMs();
  return copy;
}

base::Bytes AccountBackup::pack() const {
  const std::string text = base::compact(toJson());
  z_stream z{};
  // Window bits 15 + 16 writes the gzip header and trailer.
  if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
  base::Bytes out(deflateBound(&z, text.size()) + 32);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  const std::size_t written = z.total_out;
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::bad_alloc();
  out.resize(written);
  return out;
}

std::optional<AccountBackup> AccountBackup::unpack(base::ByteView packed) {
  if (packed.size() < 18 || packed[0] != 0x1f || packed[1] != 0x8b) return std::nullopt;
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) return std::nullopt;
  std::string text;
  unsigned char chunk[16384];
  z.next_in = const_cast<Bytef*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    text.append(reinterpret_cast<char*>(chunk), sizeof chunk - z.avail_out);
    if (text.size() > kMostUnpacked) rc = Z_DATA_ERROR;
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) rc = Z_DATA_ERROR;
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END || !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
    return std::nullopt;
  const auto json = base::parseJson(text);
  if (!json) return std::nullopt;
  return fromJson(*json);
}

}  // namespace net

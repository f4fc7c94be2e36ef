#include "app/doviridaz/friends/safety_number.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <stdexcept>

#include "app/core/state/app_state.h"
#include "base/json.h"
#include "base/text.h"

namespace doviridaz {
namespace {

// Both sides of a comparison hash with the same label; a new scheme gets a new one.
constexpr std::string_view kVersion = "zelko-safety v1";
constexpr std::string_view kCodePrefix = "corvel-safety:1:";
constexpr const char* kMarksKey = "safety_verified";
constexpr int kRounds = 5200;

using Digest = std::array<std::uint8_t, 64>;

Digest sha512(std::initializer_list<base::ByteView> parts) {
  Digest out{};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  unsigned int size = 0;
  const bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha512(), nullptr) == 1 && [&] {
    for (auto part : parts) {
      if (EVP_DigestUpdate(ctx, part.data(), part.size()) != 1) return false;
    }
    return true;
  }() && EVP_DigestFinal_ex(ctx, out.data(), &size) == 1;
  EVP_MD_CTX_free(ctx);
  if (!ok) throw std::runtime_error("SHA-512 failed");
  return out;
}

base::ByteView view(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Halves already made this run, by id ":" key hex; each costs 5,200 hashes.
std::map<std::string, std::string>& made() {
  static std::map<std::string, std::string> memo;
  return memo;
}

}  // namespace

std::optional<base::Bytes> SafetyNumber::keyBytes(std::string_view key) {
  if (key.size() == 66 && key[0] == '0' && (key[1] == '2' || key[1] == '3')) {
    bool allHex = true;
    for (char c : key)
      allHex = allHex && isHexDigit(c);
    if (allHex) return base::fromHex(base::asciiLower(key));
  }
  auto bytes = base::fromBase64(key);
  if (bytes && bytes->size() == 33 && ((*bytes)[0] == 2 || (*bytes)[0] == 3)) return bytes;
  return std::nullopt;
}

std::string SafetyNumber::half(std::string_view id, std::string_view key) {
  auto k = keyBytes(key);
  if (!k) throw std::invalid_argument("not an identity key");
  Digest d = sha512({view(kVersion), *k, view(id)});
  for (int i = 1; i < kRounds; ++i)
    d = sha512({d, *k});
  std::string out;
  for (int i = 0; i < 6; ++i) {
    std::uint64_t n = 0;
    for (int j = 0; j < 5; ++j)
      n = (n << 8) | d[5 * i + j];
    char group[8];
    std::snprintf(group, sizeof group, "%05u", static_cast<unsigned>(n % 100000));
    out += group;
  }
  return out;
}

std::optional<std::string> SafetyNumber::of(std::string_view ownId, std::string_view ownKey,
                                            std::string_view friendId, std::string_view friendKey) {
  auto own = keyBytes(ownKey);
  auto other = keyBytes(friendKey);
  if (!own || !other) return std::nullopt;
  auto halfOf = [](std::string_view id, std::string_view key, const base::Bytes& bytes) {
    const std::string memoKey = std::string(id) + ":" + base::toHex(bytes);
    auto& memo = made();
    auto it = memo.find(memoKey);
    if (it == memo.end()) it = memo.emplace(memoKey, half(id, key)).first;
    return it->second;
  };
  const auto a = halfOf(ownId, ownKey, *own);
  const auto b = halfOf(friendId, friendKey, *other);
  return a < b ? a + b : b + a;
}

std::string SafetyNumber::code(std::string_view number) {
  return std::string(kCodePrefix) + std::string(number);
}

std::vector<std::string> SafetyNumber::groups(std::string_view number) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at + 5 <= number.size(); at += 5)
    out.emplace_back(number.substr(at, 5));
  return out;
}

SafetyScan SafetyNumber::compare(std::string_view scanned, std::string_view number) {
  const auto text = base::trimmed(scanned);
  if (!text.starts_with(kCodePrefix)) return SafetyScan::notOne;
  return text.substr(kCodePrefix.size()) == number ? SafetyScan::same : SafetyScan::other;
}

std::map<std::string, std::string> SafetyNumber::verifiedMarks(const core::AppState& settings) {
  std::map<std::string, std::string> out;
  auto value = base::parseJson(settings.choice(kMarksKey, "{}"));
  if (!value || !value->is_object()) return out;
  for (const auto& [id, key] : value->items()) {
    if (key.is_string()) out.emplace(id, key.get<std::string>());
  }
  return out;
}

bool SafetyNumber::verified(const core::AppState& settings, std::string_view id, std::string_view key) {
  const auto marks = verifiedMarks(settings);
  auto it = marks.find(std::string(id));
  return it != marks.end() && it->second == key;
}

void SafetyNumber::setVerified(core::AppState& settings, std::string_view id, std::string_view key, bool on) {
  auto marks = verifiedMarks(settings);
  if (on) {
    marks[std::string(id)] = std::string(key);
  } else {
    marks.erase(std::string(id));
  }
  base::Json json = base::Json::object();
  for (const auto& [markId, markKey] : marks)
    json[markId] = markKey;
  settings.set(kMarksKey, base::compact(json));
}

}  // namespace doviridaz

#include "app/doviridaz/vouches/vouch.h"

#include "app/doviridaz/vouches/vouch_label.h"
#include "app/net/sealing/net_crypto.h"

namespace doviridaz {
namespace {

constexpr std::size_t kMostSigChars = 100;
constexpr std::size_t kSigBytes = 64;

// The id a base64 key names, or none when the text is not a key.
std::optional<std::string> idOfKey(std::string_view key) {
  auto bytes = base::fromBase64(key);
  if (!bytes || bytes->size() != 33) return std::nullopt;
  return net::NetCrypto::idOf(*bytes);
}

}  // namespace

bool isAccountId(std::string_view text) {
  if (text.size() != 32) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

base::OrderedJson Vouch::toJson() const {
  base::OrderedJson out = base::OrderedJson::object();
  out["b"] = by;
  out["f"] = forId;
  out["t"] = at;
  out["s"] = base::toBase64(sig);
  if (!yes) out["x"] = 1;
  return out;
}

base::OrderedJson Vouch::carried() const {
  base::OrderedJson out = base::OrderedJson::object();
  out["b"] = by;
  out["t"] = at;
  out["s"] = base::toBase64(sig);
  if (!yes) out["x"] = 1;
  return out;
}

std::optional<Vouch> Vouch::fromJson(const base::Json& value, const std::optional<std::string>& forId) {
  if (!value.is_object()) return std::nullopt;
  auto b = value.find("b");
  auto t = value.find("t");
  auto s = value.find("s");
  if (b == value.end() || !b->is_string()) return std::nullopt;
  if (t == value.end() || !t->is_number_integer()) return std::nullopt;
  if (s == value.end() || !s->is_string()) return std::nullopt;
  std::string f;
  if (forId) {
    f = *forId;
  } else {
    auto given = value.find("f");
    if (given == value.end() || !given->is_string()) return std::nullopt;
    f = given->get<std::string>();
  }
  Vouch vouch;
  vouch.by = b->get<std::string>();
  vouch.forId = std::move(f);
  if (!isAccountId(vouch.by) || !isAccountId(vouch.forId)) return std::nullopt;
  // An unsigned value above the signed range is no stamp of ours.
  if (t->is_number_unsigned() && t->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
    return std::nullopt;
  vouch.at = t->get<std::int64_t>();
  if (vouch.at <= 0) return std::nullopt;
  const auto& sigText = s->get_ref<const std::string&>();
  if (sigText.size() > kMostSigChars) return std::nullopt;
  auto sig = base::fromBase64(sigText);
  if (!sig || sig->size() != kSigBytes) return std::nullopt;
  vouch.sig = std::move(*sig);
  auto x = value.find("x");
  vouch.yes = !(x != value.end() && x->is_number_integer() && x->get<std::int64_t>() == 1);
  return vouch;
}

base::Bytes Vouch::signedBytes(std::string_view by, std::string_view forId, std::string_view forKey, bool yes,
                               std::int64_t at) {
  std::string text;
  text.append(kVouchStatement).append("\n");
  text.append(by).append("\n");
  text.append(forId).append("\n");
  text.append(forKey).append("\n");
  text.append(yes ? "yes" : "no").append("\n");
  text.append(std::to_string(at));
  return base::bytesOf(text);
}

bool Vouch::checks(std::string_view byKey, std::string_view forKey) const {
  try {
    auto byBytes = base::fromBase64(byKey);
    if (!byBytes || byBytes->size() != 33) return false;
    if (net::NetCrypto::idOf(*byBytes) != by) return false;
    auto forOwner = idOfKey(forKey);
    if (!forOwner || *forOwner != forId) return false;
    return net::NetCrypto::verifyOnce(*byBytes, signedBytes(by, forId, forKey, yes, at), sig);
  } catch (...) {
    return false;
  }
}

}  // namespace doviridaz

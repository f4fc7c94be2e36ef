#include "app/net/sealing/fs_bundle.h"

#include "crypto/ml_kem768_core.h"

namespace net {
namespace {

constexpr std::size_t kMaxHeldRead = 16;

bool isPublicKey(const base::Bytes& key) {
  return key.size() == 33 && (key[0] == 2 || key[0] == 3);
}

bool isEncapsulationKey(const base::Bytes& q) {
  return q.size() == crypto::mlkem768::kEkBytes &&
         crypto::mlkem768::firstBadEkGroup(crypto::mlkem768::EkIn(q.data(), crypto::mlkem768::kEkBytes)) < 0;
}

std::optional<std::string> textAt(const base::Json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

bool isLowerHex(std::string_view text, std::size_t n) {
  if (text.size() != n) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

base::OrderedJson FsBundle::toJson() const {
  base::OrderedJson json = base::OrderedJson::object();
  json["d"] = device;
  json["p"] = prekeyId;
  json["k"] = base::toBase64(key);
  json["m"] = made;
  if (q) json["q"] = base::toBase64(*q);
  if (!held.empty()) json["h"] = std::vector<std::string>(held.begin(), held.end());
  if (wantsPq) json["w"] = 1;
  if (replaces) json["r"] = *replaces;
  return json;
}

std::optional<FsBundle> FsBundle::fromJson(const base::Json& json) {
  if (!json.is_object()) return std::nullopt;
  const auto device = textAt(json, "d");
  const auto prekeyId = textAt(json, "p");
  const auto keyText = textAt(json, "k");
  if (!device || !isLowerHex(*device, 32) || !prekeyId || !isLowerHex(*prekeyId, 8) || !keyText)
    return std::nullopt;
  const auto key = base::fromBase64(*keyText);
  if (!key || !isPublicKey(*key)) return std::nullopt;
  const auto made = json.find("m");
  if (made == json.end() || !made->is_number_integer()) return std::nullopt;

  FsBundle bundle;
  bundle.device = *device;
  bundle.prekeyId = *prekeyId;
  bundle.key = *key;
  bundle.made = made->get<std::int64_t>();
  if (const auto qText = textAt(json, "q")) {
    auto q = base::fromBase64(*qText);
    if (q && isEncapsulationKey(*q)) bundle.q = std::move(*q);
  }
  if (const auto held = json.find("h"); held != json.end() && held->is_array()) {
    for (std::size_t i = 0; i < held->size() && i < kMaxHeldRead; ++i) {
      const auto& id = (*held)[i];
      if (id.is_string() && isLowerHex(id.get<std::string>(), 8)) bundle.held.insert(id.get<std::string>());
    }
  }
  if (const auto w = json.find("w"); w != json.end() && w->is_number() && *w == 1) bundle.wantsPq = true;
  if (const auto r = textAt(json, "r"); r && isLowerHex(*r, 32) && *r != bundle.device) bundle.replaces = *r;
  return bundle;
}

bool FsBundle::samePq(const FsBundle& a, const FsBundle& b) {
  return a.wantsPq == b.wantsPq && a.held == b.held && a.q == b.q;
}

FsBundle FsBundle::withPq(std::set<std::string> newHeld, std::optional<base::Bytes> newQ,
                          bool newWantsPq) const {
  FsBundle copy = *this;
  copy.held = std::move(newHeld);
  copy.q = std::move(newQ);
  copy.wantsPq = newWantsPq;
  return copy;
}

}  // namespace net

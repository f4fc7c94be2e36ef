#include "relay/move/relay_move_statement.h"

#include "relay/hub/hub_crypto.h"
#include "relay/wire/hub_wire.h"

namespace relay {
namespace {

constexpr std::int64_t kMaxTime = (std::int64_t{1} << 53) - 1;
constexpr std::int64_t kFutureSlack = 600'000;

bool isHexId(const base::Json& v) {
  if (!v.is_string()) return false;
  const auto& s = v.get_ref<const std::string&>();
  if (s.size() != 32) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

std::optional<RelayMoveStatement> RelayMoveStatement::read(const base::Json& value, std::int64_t now,
                                                           bool verify) {
  if (!value.is_object()) return std::nullopt;
  const auto v = value.find("v");
  if (v == value.end() || !v->is_number() || *v != 1) return std::nullopt;
  for (const char* key : {"o", "ok", "n", "nk", "d", "so", "sn"}) {
    const auto it = value.find(key);
    if (it == value.end() || !it->is_string()) return std::nullopt;
  }
  const auto& ok = value["ok"].get_ref<const std::string&>();
  const auto& nk = value["nk"].get_ref<const std::string&>();
  const auto& so = value["so"].get_ref<const std::string&>();
  const auto& sn = value["sn"].get_ref<const std::string&>();
  const auto& d = value["d"].get_ref<const std::string&>();
  if (ok.size() > 64 || nk.size() > 64 || so.size() > 128 || sn.size() > 128) return std::nullopt;
  if (!isHexId(value["o"]) || !isHexId(value["n"]) || value["o"] == value["n"]) return std::nullopt;
  if (!d.empty() && !isHexId(value["d"])) return std::nullopt;
  const auto t = value.find("t");
  if (t == value.end() || !t->is_number_integer()) return std::nullopt;
  const std::int64_t time = t->get<std::int64_t>();
  if (time < 0 || time > kMaxTime) return std::nullopt;
  const auto oldKey = base::fromBase64(ok), newKey = base::fromBase64(nk);
  const auto oldSig = base::fromBase64(so), newSig = base::fromBase64(sn);
  if (!oldKey || !newKey || !oldSig || !newSig) return std::nullopt;
  if (oldKey->size() != 33 || newKey->size() != 33 || oldSig->size() != 64 || newSig->size() != 64)
    return std::nullopt;
  const std::string o = value["o"], n = value["n"];
  if (crypto::nameOf(*oldKey) != o || crypto::nameOf(*newKey) != n) return std::nullopt;
  if (verify) {
    if (time > now + kFutureSlack) return std::nullopt;
    const auto signedBytes = wire::moveSignedBytes(d, n, *newKey, o, *oldKey, time);
    if (!crypto::verify(*oldKey, signedBytes, *oldSig)) return std::nullopt;
    if (!crypto::verify(*newKey, wire::moveCountersignedBytes(signedBytes, *oldSig), *newSig))
      return std::nullopt;
  }
  RelayMoveStatement statement;
  statement.oldId_ = o;
  statement.newId_ = n;
  auto& json = statement.json_;
  json["v"] = 1;
  json["o"] = o;
  json["ok"] = ok;
  json["n"] = n;
  json["nk"] = nk;
  json["t"] = time;
  json["d"] = d;
  json["so"] = so;
  json["sn"] = sn;
  return statement;
}

bool RelayMoveStatement::sameAs(const base::Json& value) const {
  if (!value.is_object()) return false;
  for (const auto& item : json_.items()) {
    const auto it = value.find(item.key());
    if (it == value.end()) return false;
    const base::Json mine = base::Json::parse(item.value().dump());
    if (*it != mine) return false;
  }
  return true;
}

}  // namespace relay

#include "app/net/account/move_statement.h"

#include <algorithm>
#include <stdexcept>

#include "app/net/sealing/net_crypto.h"

namespace net {
namespace {

bool isId(const std::string& s) {
  return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

base::Bytes signedOf(const std::string& oldId, base::ByteView oldKey, const std::string& newId,
                     base::ByteView newKey, std::int64_t t, const std::string& device) {
  const std::string label = "zelko-move v1\n";
  base::Bytes out(label.begin(), label.end());
  const auto o = base::fromHex(oldId);
  const auto n = base::fromHex(newId);
  out.insert(out.end(), o->begin(), o->end());
  out.insert(out.end(), oldKey.begin(), oldKey.end());
  out.insert(out.end(), n->begin(), n->end());
  out.insert(out.end(), newKey.begin(), newKey.end());
  for (int shift = 56; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(t) >> shift));
  out.push_back(static_cast<std::uint8_t>(device.size()));
  out.insert(out.end(), device.begin(), device.end());
  return out;
}

}  // namespace

base::Bytes MoveStatement::signedBytes() const {
  return signedOf(oldId, oldKey, newId, newKey, t, device);
}

base::Bytes MoveStatement::countersignedBytes() const {
  base::Bytes out = signedBytes();
  out.insert(out.end(), oldSig.begin(), oldSig.end());
  return out;
}

std::string MoveStatement::oldKeyHex() const {
  return base::toHex(oldKey);
}

std::string MoveStatement::newKeyHex() const {
  return base::toHex(newKey);
}

base::OrderedJson MoveStatement::toJson() const {
  base::OrderedJson j;
  j["v"] = 1;
  j["o"] = oldId;
  j["ok"] = base::toBase64(oldKey);
  j["n"] = newId;
  j["nk"] = base::toBase64(newKey);
  j["t"] = t;
  j["d"] = device;
  j["so"] = base::toBase64(oldSig);
  j["sn"] = base::toBase64(newSig);
  return j;
}

base::Task<MoveStatement> MoveStatement::make(std::shared_ptr<NetSigner> oldSigner,
                                              std::shared_ptr<NetSigner> newSigner, std::string device,
                                              std::int64_t now) {
  if (oldSigner->id() == newSigner->id()) throw std::invalid_argument("an identity cannot move to itself");
  if (!device.empty() && !isId(device)) throw std::invalid_argument("not an account device id");
  MoveStatement m;
  m.oldId = oldSigner->id();
  m.oldKey = oldSigner->publicKey();
  m.newId = newSigner->id();
  m.newKey = newSigner->publicKey();
  m.t = now;
  m.device = device;
  m.oldSig = co_await oldSigner->sign(m.signedBytes());
  m.newSig = co_await newSigner->sign(m.countersignedBytes());
  co_return m;
}

std::optional<MoveStatement> MoveStatement::check(const base::Json& json, std::int64_t now,
                                                  const std::optional<std::string>& forOld) {
  if (!json.is_object() || !json.contains("v") || json["v"] != 1) return std::nullopt;
  for (const char* key : {"o", "ok", "n", "nk", "d", "so", "sn"})
    if (!json.contains(key) || !json[key].is_string()) return std::nullopt;
  const std::string o = json["o"], ok = json["ok"], n = json["n"], nk = json["nk"], d = json["d"],
                    so = json["so"], sn = json["sn"];
  if (ok.size() > 64 || nk.size() > 64 || so.size() > 128 || sn.size() > 128) return std::nullopt;
  if (forOld && *forOld != o) return std::nullopt;
  if (!isId(o) || !isId(n) || o == n || (!d.empty() && !isId(d))) return std::nullopt;
  const auto t = json.find("t");
  if (t == json.end() || !t->is_number_integer()) return std::nullopt;
  const std::int64_t tv = t->get<std::int64_t>();
  if (tv < 0 || tv >= (std::int64_t(1) << 53) || tv > now + 600'000) return std::nullopt;
  const auto okB = base::fromBase64(ok), nkB = base::fromBase64(nk), soB = base::fromBase64(so),
             snB = base::fromBase64(sn);
  if (!okB || !nkB || !soB || !snB || okB->size() != 33 || nkB->size() != 33 || soB->size() != 64 ||
      snB->size() != 64)
    return std::nullopt;
  if (NetCrypto::idOf(*okB) != o || NetCrypto::idOf(*nkB) != n) return std::nullopt;
  MoveStatement m{o, *okB, n, *nkB, tv, d, *soB, *snB};
  if (!NetCrypto::verifyOnce(m.oldKey, m.signedBytes(), m.oldSig)) return std::nullopt;
  if (!NetCrypto::verifyOnce(m.newKey, m.countersignedBytes(), m.newSig)) return std::nullopt;
  return m;
}

}  // namespace net

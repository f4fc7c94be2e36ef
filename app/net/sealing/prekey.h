#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/net/sealing/ml_kem768.h"
#include "app/net/sealing/net_keys.h"
#include "base/bytes.h"
#include "base/json.h"

namespace net {

// One of this device's short-lived prekeys: a P-256 pair and, in the post-quantum form, an ML-KEM-768 seed.
class Prekey {
 public:
  Prekey(std::string id, NetKeys keys, std::int64_t made, std::optional<base::Bytes> seed);
  Prekey(const Prekey&) = default;
  Prekey(Prekey&&) = default;
  Prekey& operator=(const Prekey&) = default;
  Prekey& operator=(Prekey&&) = default;
  ~Prekey();

  const std::string& id() const { return id_; }
  const NetKeys& keys() const { return keys_; }
  std::int64_t made() const { return made_; }
  const std::optional<base::Bytes>& seed() const { return seed_; }
  // The ML-KEM-768 pair of the seed, made on first use and kept; null without a seed.
  const MlKemKeyPair* kem(const MlKem768& kem) const;

  // {"i": id, "s": scalar hex, "m": made, "q": seed hex when present}.
  base::Json toJson() const;
  // nullopt unless "i" is text, "s" 64 characters of a valid scalar and "m" an integer; "q" counts only when
  // it is 128 hex characters.
  static std::optional<Prekey> fromJson(const base::Json& json);

 private:
  std::string id_;
  NetKeys keys_;
  std::int64_t made_;
  std::optional<base::Bytes> seed_;
  mutable std::shared_ptr<MlKemKeyPair> kem_;
};

}  // namespace net

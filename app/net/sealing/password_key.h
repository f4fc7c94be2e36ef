#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/json.h"
#include "base/task.h"

namespace net {

// A key stretched from the account password with Argon2id, with the parameters that made it. The key is wiped
// when the object goes.
class PasswordKey {
 public:
  PasswordKey(base::Bytes key, base::Bytes salt, std::int64_t memory, std::int64_t passes,
              std::int64_t lanes);
  PasswordKey(const PasswordKey& other) = default;
  PasswordKey(PasswordKey&& other) = default;
  PasswordKey& operator=(const PasswordKey& other);
  PasswordKey& operator=(PasswordKey&& other) noexcept;
  ~PasswordKey();

  // A new key: fresh 16-byte salt, 65,536 KiB, 3 passes, 1 lane, derived off the main loop.
  static base::Task<PasswordKey> make(std::string password);
  // The key for stored parameters {"v": 1, "k": "argon2id", "m", "t", "p", "s"}; nullopt, without deriving,
  // when they are unreadable or outside 8,192..262,144 KiB, 1..10 passes, 1..4 lanes, salt >= 16 bytes.
  static base::Task<std::optional<PasswordKey>> forKdf(base::Json parameters, std::string password);
  // forKdf on the parameters of a JSON text (a password-sealed backup serves as one).
  static base::Task<std::optional<PasswordKey>> forBlob(std::string text, std::string password);

  // The kept form {"k", "s", "m", "t", "p"}; fromJson answers nullopt for anything else.
  std::string toJson() const;
  static std::optional<PasswordKey> fromJson(std::string_view text);

  // What the relay keeps to check the password: auth is a key derived from this one, verifier its SHA-256 in
  // hex.
  base::Bytes auth() const;
  std::string verifier() const;

  const base::Bytes& key() const { return key_; }
  const base::Bytes& salt() const { return salt_; }
  std::int64_t memory() const { return memory_; }
  std::int64_t passes() const { return passes_; }
  std::int64_t lanes() const { return lanes_; }

  static constexpr std::int64_t newMemory = 65536;
  static constexpr std::int64_t newPasses = 3;
  static constexpr std::int64_t newLanes = 1;

 private:
  base::Bytes key_;
  base::Bytes salt_;
  std::int64_t memory_;
  std::int64_t passes_;
  std::int64_t lanes_;
};

}  // namespace net

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "base/task.h"

namespace me {

// Base58 with the Bitcoin alphabet.
class Base58 {
 public:
  static std::string encode(base::ByteView bytes);
  static std::optional<base::Bytes> decode(const std::string& text);
};

// The did:key form of a compressed P-256 public key.
class Did {
 public:
  // Throws std::invalid_argument "not a compressed P-256 key" for anything else.
  static std::string ofKey(base::ByteView key);
  static std::optional<base::Bytes> keyOf(const std::string& text);
  static std::string shortForm(const std::string& text);
};

// What reading a pasted proof block gave.
struct ProofCheck {
  bool ok = false;
  std::string did;
  std::optional<base::Bytes> key;
  std::string statement;
  std::optional<std::int64_t> signedAt;  // seconds since the epoch, UTC
  std::string why;
};

// A statement in the user's words signed with the account's network identity key, as a block of text
// anyone can check without asking a server.
class Proof {
 public:
  using Signer = std::function<base::Task<base::Bytes>(base::Bytes bytes)>;

  static inline const std::string kBegin = "-----BEGIN ZELKO PROOF-----";
  static inline const std::string kEnd = "-----END ZELKO PROOF-----";
  static constexpr std::size_t kMostPoints = 280;
  static constexpr std::size_t kMostBlock = 8192;

  static std::string tidy(const std::string& text);
  static std::optional<std::string> refuse(const std::string& statement);
  // Throws std::invalid_argument with the refusal, or whatever the signer throws.
  static base::Task<std::string> make(std::string statement, base::Bytes key, Signer signer,
                                      std::int64_t nowSeconds);
  static base::Bytes signedBytes(const std::string& did, const std::string& time,
                                 const std::string& statement);
  static std::string timeOf(std::int64_t seconds);
  static ProofCheck check(const std::string& text);
};

}  // namespace me

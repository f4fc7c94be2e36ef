#pragma once

#include <optional>
#include <string>

#include "app/net/sealing/net_keys.h"
#include "base/bytes.h"

namespace net {

// What a new device shows so that a device holding the account can hand it over: its one-time key, a
// secret and its relay. "ZELKOSIGNIN1:" base64url(key ‖ secret) ":" relay.
struct HandoverCode {
  base::Bytes key;
  base::Bytes secret;
  std::string relay;

  std::string text() const;
  static std::optional<HandoverCode> parse(const std::string& text);
  static bool isOne(const std::string& text);
  static bool sameRelay(const std::string& a, const std::string& b);

  std::string room() const;
  std::string token() const;
  base::Bytes roomKey() const;
};

// The key the two ends agree, and what derives from it.
class HandoverKeys {
 public:
  // Nothing when the peer's key is not a point.
  static std::optional<HandoverKeys> make(const NetKeys& own, base::ByteView first, base::ByteView second,
                                          base::ByteView secret, base::ByteView peer);
  base::Bytes proof(const std::string& word) const;
  std::string digits() const;
  base::Bytes wordsKey() const;
  void forget();

 private:
  explicit HandoverKeys(base::Bytes key) : key_(std::move(key)) {}
  base::Bytes key_;
};

}  // namespace net

#pragma once

// An account's signed statement of the relays where it can be reached, as the relay reads it, and the
// relay addresses inside it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/json.h"

namespace relay {

// A relay address in canonical form: scheme and host in lower case, no default port, no trailing "/".
std::optional<std::string> canonicalHub(const std::string& text);

struct HomeAddress {
  std::optional<std::string> url;    // a "wss://" or "ws://" address
  std::optional<std::string> relay;  // a relay id reached through a public hub
  std::optional<std::string> via;    // that hub's canonical address
  static std::optional<HomeAddress> parse(const std::string& text);
};

struct HomeRecordRead;

class RelayHomeRecord {
 public:
  static constexpr std::int64_t kGoodForMs = 2'592'000'000;
  static constexpr std::int64_t kFutureSlackMs = 300'000;

  static struct HomeRecordRead read(const base::Json& map, std::int64_t now, bool verify = true);
  static base::Bytes signedBytes(const std::string& account, const std::vector<std::string>& addresses,
                                 std::uint32_t serial, std::int64_t time);
  static int order(const RelayHomeRecord& a, const RelayHomeRecord& b);

  bool newerThan(const RelayHomeRecord& other) const { return order(*this, other) > 0; }
  bool goodAt(std::int64_t now) const { return now < ends(); }
  std::int64_t ends() const { return time_ + kGoodForMs; }
  base::OrderedJson toJson() const;

  const std::string& account() const { return account_; }
  const base::Bytes& key() const { return key_; }
  const std::vector<std::string>& addressTexts() const { return addressTexts_; }
  const std::vector<HomeAddress>& addresses() const;
  std::uint32_t serial() const { return serial_; }
  std::int64_t time() const { return time_; }
  const base::Bytes& signature() const { return signature_; }

 private:
  std::string account_;
  base::Bytes key_;
  std::vector<std::string> addressTexts_;
  std::uint32_t serial_ = 0;
  std::int64_t time_ = 0;
  base::Bytes signature_;
  mutable std::optional<std::vector<HomeAddress>> addresses_;
};

struct HomeRecordRead {
  std::string error;  // "shape", "name", "addresses", "count", "time", "future", "old", "signature"
  std::optional<RelayHomeRecord> record;
};

}  // namespace relay

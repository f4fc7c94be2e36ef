#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/net/sealing/net_signer.h"
#include "base/bytes.h"
#include "base/json.h"
#include "base/task.h"

namespace net {

// An account's signed statement of the relays where it can be reached. The relay reads the same bytes.
class HomeRecord {
 public:
  // Signs a new record; throws std::invalid_argument for addresses or a serial a record cannot hold.
  static base::Task<HomeRecord> make(NetSigner& signer, std::vector<std::string> addresses,
                                     std::uint32_t serial, std::int64_t timeMs);
  static base::Bytes signedBytes(const std::string& accountId, const std::vector<std::string>& addresses,
                                 std::uint32_t serial, std::int64_t timeMs);
  // The reader of outside records: none for anything that is not a valid record. Never throws.
  static std::optional<HomeRecord> check(const base::Json& value, const std::optional<std::string>& forId,
                                         const std::optional<std::string>& forKey, std::int64_t nowMs);
  static int order(const HomeRecord& x, const HomeRecord& y);
  bool newerThan(const HomeRecord& other) const { return order(*this, other) > 0; }
  base::OrderedJson toJson() const;
  static bool plain(const std::string& text);

  const std::string& account() const { return account_; }
  const base::Bytes& key() const { return key_; }
  const std::vector<std::string>& addresses() const { return addresses_; }
  std::uint32_t serial() const { return serial_; }
  std::int64_t time() const { return time_; }
  const base::Bytes& signature() const { return signature_; }

  static constexpr std::int64_t goodForMs = 2'592'000'000;
  static constexpr std::int64_t futureSlackMs = 300'000;

 private:
  std::string account_;
  base::Bytes key_;
  std::vector<std::string> addresses_;
  std::uint32_t serial_ = 0;
  std::int64_t time_ = 0;
  base::Bytes signature_;
};

// The address functions shared by homes, the network service and people.
std::optional<std::string> canonicalHub(const std::string& address);
bool goodRelayHost(const std::string& host);
std::optional<std::string> hubOfHost(const std::string& host);
std::string hostedAddress(const std::string& relayId, const std::string& via);
std::string hostOfHome(const std::string& address);
// (name, home): home is none without an "@", the empty text when the "@" ends the text.
std::pair<std::string, std::optional<std::string>> splitUsername(const std::string& text);
bool publicIPv4(base::ByteView bytes);
bool dialableRelayHost(const std::string& host);

}  // namespace net

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/json.h"

namespace doviridaz {

// One account's signed word that another account really is its friend's, good for a year; `yes` false is
// the word taken back. Read from peers, so the reader refuses every entry of the wrong shape.
struct Vouch {
  std::string by;
  std::string forId;
  bool yes = true;
  std::int64_t at = 0;
  base::Bytes sig;

  static constexpr std::int64_t kLifeMs = 31'536'000'000;
  static constexpr std::int64_t kAheadMs = 86'400'000;

  // {"b", "f", "t", "s"} and "x": 1 for a take-back.
  base::OrderedJson toJson() const;
  // The same without "f", where the person vouched for is known from the context.
  base::OrderedJson carried() const;
  // A given `forId` wins over any "f". None for anything that is not a vouch.
  static std::optional<Vouch> fromJson(const base::Json& value,
                                       const std::optional<std::string>& forId = std::nullopt);

  std::int64_t until() const { return at + kLifeMs; }
  bool goodAt(std::int64_t now) const { return now < until() && at <= now + kAheadMs; }
  // Both keys are base64 of compressed points; false on any decoding, id or signature fault.
  bool checks(std::string_view byKey, std::string_view forKey) const;

  static base::Bytes signedBytes(std::string_view by, std::string_view forId, std::string_view forKey,
                                 bool yes, std::int64_t at);

  bool operator==(const Vouch&) const = default;
};

// 32 lowercase hex characters, the shape of every account id.
bool isAccountId(std::string_view text);

}  // namespace doviridaz

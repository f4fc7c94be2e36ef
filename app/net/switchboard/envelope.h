#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "base/json.h"

namespace net {

// The unit one device sends another: a kind word, a body and what the switchboard itself needs. Immutable
// once made. Bodies keep the key order they were made or received with.
class Envelope {
 public:
  struct Options {
    bool ack = true;
    std::optional<std::int64_t> at;  // default: the current clock's epoch milliseconds
    base::OrderedJson body = base::OrderedJson::object();
    std::optional<base::OrderedJson> fs;
    std::optional<std::string> id;  // default: 16 random hex characters
  };

  explicit Envelope(std::string kind);
  Envelope(std::string kind, Options options);

  const std::string& id() const { return id_; }
  const std::string& kind() const { return kind_; }
  const base::OrderedJson& body() const { return body_; }
  std::int64_t at() const { return at_; }
  bool ack() const { return ack_; }
  const std::optional<base::OrderedJson>& fs() const { return fs_; }

  // Compact JSON {"i","k","a","b"?,"n"?,"f"?} as UTF-8.
  base::Bytes encode() const;
  // The forgiving reader; nullopt for anything it cannot take. Never throws.
  static std::optional<Envelope> decode(base::ByteView bytes);

  Envelope withFs(base::OrderedJson bundle) const;
  // Envelopes no person wrote go quietly over relay-borne carriers.
  bool nobodyWrote() const;
  std::string toString() const;

  static std::string newId();

  // Deepest nesting of arrays and objects the reader takes, the envelope itself counted.
  static constexpr int maxNesting = 64;

 private:
  Envelope() = default;
  std::string id_;
  std::string kind_;
  base::OrderedJson body_ = base::OrderedJson::object();
  std::int64_t at_ = 0;
  bool ack_ = true;
  std::optional<base::OrderedJson> fs_;
};

}  // namespace net

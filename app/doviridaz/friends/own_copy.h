#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.h"

namespace doviridaz {

// One copy of a friend text on its way to this account's other devices, until one of them confirms it.
// The body is the "mine" envelope's: "a" address, "t" text, "i" message id, "at" time, "o" sent by this
// account, "n" 1 when fresh, "p" 1 when passed on.
struct OwnCopy {
  std::string envelopeId;
  base::OrderedJson body = base::OrderedJson::object();
  std::int64_t madeAt = 0;
  int sends = 0;
  std::int64_t nextAt = 0;
  std::int64_t firstAt = 0;
  bool inFlight = false;
  bool againWanted = false;

  std::string messageId() const;
  base::OrderedJson toJson() const;
  // The stored form, or an older stored body alone (then a new envelope id and `now`); none otherwise.
  static std::optional<OwnCopy> fromJson(const base::OrderedJson& value, std::int64_t now);
};

// What a "mine" body says, read from outside bytes: none unless "a" begins with "@", "t" is a non-empty
// text, "i" a text and "at" a number.
struct MineText {
  std::string address;
  std::string text;
  std::string id;
  std::int64_t at = 0;
  bool out = false;
  bool fresh = false;
  bool passedOn = false;

  static std::optional<MineText> read(const base::Json& body);
};

}  // namespace doviridaz

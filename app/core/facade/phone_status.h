#pragma once

// What the phone says about itself as a texting device: texting status, where texts arrive, picture
// messaging, and Google Messages' notification channels.

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/records/message.h"

namespace core {

struct SmsStatus {
  bool isDefault = false;
  bool contacts = false;
  bool notifications = false;
  bool phone = false;
  bool gmInstalled = false;
  bool bridge = false;
  bool sms = false;
  bool gmDefault = false;
  std::optional<std::string> bubbles;  // "all", "selected" or "none"
  std::optional<bool> battery;

  // Never fails: values of other types read as false or none.
  static SmsStatus from(const Json& map);
  bool usable() const { return isDefault || (bridge && sms); }
};

struct Arriving {
  std::optional<std::string> old;
  std::optional<std::string> oldLabel;
  bool oldInstalled = false;
  bool oldHasRcs = false;
  std::optional<std::int64_t> texts;
  std::optional<std::int64_t> recentTexts;
  std::optional<std::int64_t> pictures;
  std::optional<Moment> lastReceived;
  std::optional<std::int64_t> samsungChats;
  bool sideloaded = false;

  // An answer that is not a map gives the all-empty record; throws ShapeError on a mistyped count or date.
  static Arriving from(const Json& answer);
};

struct MmsStatus {
  std::optional<bool> dataOn;
  std::optional<std::string> carrier;
  bool sim = true;
  std::optional<bool> allowed;
  std::optional<std::int64_t> maxBytes;
  std::optional<MmsAttempt> lastSend;
  std::optional<MmsAttempt> lastDownload;
  std::int64_t waiting = 0;

  static MmsStatus from(const Json& map);
  // Nine lines of plain text for a support request.
  std::string report() const;
};

// One notification channel of Google Messages.
struct GmChannel {
  std::string id;
  std::string name;
  bool loud = false;
  std::optional<std::string> conversation;
  std::optional<std::string> title;

  static GmChannel from(const Json& map);
};

}  // namespace core

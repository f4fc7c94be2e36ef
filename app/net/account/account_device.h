#pragma once

#include <string>
#include <vector>

#include "base/json.h"

namespace net {

// One device on an account's device list, as the relay reports it.
struct AccountDevice {
  std::string id;
  std::string hubId;
  std::string name;
  std::string platform;
  std::string addedAt;
  std::string seenAt;
  bool isThis = false;

  // The entries of the relay's list that are maps, in order; anything else is passed over.
  static std::vector<AccountDevice> list(const base::Json& list, const std::string& thisDevice);
};

}  // namespace net

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace services {

// What both ends of the API link derive from the shared secret: the relay channel, the relay's access
// token and the frame key; and the sealing of frames the relay passes on without reading them.
class ApiSeal {
 public:
  explicit ApiSeal(base::ByteView secret);

  static std::string newSecret();  // a connection string
  static std::optional<base::Bytes> secretOf(std::string_view text);

  const std::string& channel() const { return channel_; }
  const std::string& auth() const { return auth_; }
  base::Bytes seal(base::ByteView plain) const;
  std::optional<base::Bytes> open(base::ByteView frame) const;

 private:
  std::string channel_;
  std::string auth_;
  base::Bytes key_;
};

}  // namespace services

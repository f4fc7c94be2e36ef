#pragma once

#include <optional>
#include <string>

#include "base/bytes.h"
#include "base/json.h"

namespace net {

class Net;

// Passes an outside messenger's linking code, sealed, through a relay room to another of the user's
// devices. Nothing in this build opens one, so only close() acts: it withdraws the "gmpair" reason. The
// code is a credential: it is only ever sent sealed and never written to a log.
class PairRoom {
 public:
  explicit PairRoom(Net& net) : net_(net) {}

  void showCode(const std::string& code);
  void done();
  void close();
  bool isOpen() const { return open_; }

 private:
  bool say(const base::Json& message);

  Net& net_;
  std::optional<std::string> room_;
  std::optional<base::Bytes> key_;
  std::optional<std::string> sent_;
  std::optional<std::string> code_;
  bool open_ = false;
};

}  // namespace net

#pragma once

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/task.h"

namespace core {

using Json = base::Json;

// Which backend answers the facade's calls; the facade's backend tests and capabilities follow from it.
enum class CallsKind {
  phoneChannel,  // the phone's own platform side; on the desktop only until start-up installs another
  link,          // the paired phone over the desktop link
  deskOwn,       // this computer's adopted account, over the link for everything else
  standalone,    // a computer without a phone
};

// The one operation every backend of the facade offers: a named call with a string-keyed map of arguments
// (null when the call sends none), answered later with any value (null for an absent answer) or failed.
class SmsCalls {
 public:
  virtual ~SmsCalls() = default;

  virtual base::Task<Json> invokeMethod(std::string method, Json arguments) = 0;
  virtual CallsKind kind() const = 0;
  // The capability names a linked phone listed; backends without a phone list none.
  virtual bool offers(std::string_view capability) const {
    (void)capability;
    return false;
  }
};

}  // namespace core

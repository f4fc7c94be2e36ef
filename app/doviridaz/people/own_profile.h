#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/doviridaz/people/buddy.h"
#include "base/json.h"
#include "base/task.h"

namespace doviridaz {

// The user's own profile as the people service tells it: its values, and its three pieces ("words",
// "picture", "banner") with the time each last changed. Until the profile service is wired, the profile is
// empty and no piece has ever changed, so nothing is told and nothing is taken.
class OwnProfile {
 public:
  virtual ~OwnProfile() = default;

  virtual std::optional<std::string> username() const { return std::nullopt; }
  virtual std::string displayName() const { return {}; }
  virtual std::string bio() const { return {}; }
  virtual std::string picture() const { return {}; }
  virtual std::string pictureSharp() const { return {}; }
  virtual std::string status() const { return {}; }
  virtual std::string banner() const { return {}; }
  virtual std::vector<OwnLink> ownLinks() const { return {}; }
  virtual base::OrderedJson cosmetics() const { return base::OrderedJson::object(); }
  virtual bool shareLinks() const { return false; }
  // Network short name -> handle, in order.
  virtual std::vector<std::pair<std::string, std::string>> links() const { return {}; }

  // When the piece last changed here, in ms since the epoch; 0 when never.
  virtual std::int64_t ownAt(const std::string& /*piece*/) const { return 0; }
  virtual std::vector<base::OrderedJson> ownPieces(const std::string& /*piece*/) const { return {}; }
  // Takes a piece heard from another own device when it is newer than the one here.
  virtual bool takeOwn(const std::string& /*piece*/, std::int64_t /*time*/,
                       const base::OrderedJson& /*parts*/) {
    return false;
  }
  virtual base::Task<void> syncOwnWords() { co_return; }
};

}  // namespace doviridaz

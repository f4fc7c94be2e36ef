#pragma once

#include <optional>
#include <string>

#include "engine/ui/component.h"

namespace doviridaz {

// What message text asks of blends (shared spaces joined by an invite link). Until blends exist the base
// answers as if no link were a blend invite: links open through the platform and no card is shown.
class BlendLinks {
 public:
  virtual ~BlendLinks() = default;
  // The blend's name when the address is an invite that parses.
  virtual std::optional<std::string> inviteName(const std::string& /*address*/) const { return std::nullopt; }
  virtual bool isInvite(const std::string& address) const { return inviteName(address).has_value(); }
  // Opens the invite in the app; false when it is not one or cannot be opened here.
  virtual bool open(const std::string& /*address*/) { return false; }
  // The card shown under a text for its first invite link.
  virtual engine::ui::Child card(const std::string& /*address*/) const { return nullptr; }

  static BlendLinks& current();
  static void install(BlendLinks* links);  // none: back to the base
};

}  // namespace doviridaz

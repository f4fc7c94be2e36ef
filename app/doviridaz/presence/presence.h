#pragma once

#include <optional>
#include <string>

#include "app/doviridaz/presence/inbox_presence.h"
#include "app/doviridaz/presence/presence_sources.h"

namespace doviridaz {

// The presence to show for an address: the app's own network's answer when active, else the inbox's when
// online, else whichever was seen last.
class Presence {
 public:
  explicit Presence(PresenceSources& sources = appPresenceSources()) : sources_(&sources) {}

  std::optional<InboxPresence> of(const std::string& address) const;
  std::optional<InboxPresence> ofId(const std::string& id) const;
  std::optional<std::string> zelkoIdOf(const std::string& address) const;
  core::Notifier& changes() const { return sources_->changes(); }

 private:
  PresenceSources* sources_;
};

}  // namespace doviridaz

#include "app/doviridaz/presence/presence.h"

namespace doviridaz {
namespace {

constexpr char kOwnNetwork[] = "Corvel";

class AbsentSources : public PresenceSources {
 public:
  std::optional<std::string> friendIdByUsername(const std::string&) const override { return std::nullopt; }
  std::optional<std::string> friendIdOf(const std::string&) const override { return std::nullopt; }
  bool apart(const std::string&) const override { return false; }
  std::optional<OwnPresence> netPresenceOfId(const std::string&) const override { return std::nullopt; }
  std::optional<InboxPresence> inboxPresenceOf(const std::string&) const override { return std::nullopt; }
  core::Notifier& changes() override { return changes_; }

 private:
  core::Notifier changes_;
};

}  // namespace

PresenceSources& appPresenceSources() {
  static AbsentSources sources;
  return sources;
}

std::optional<std::string> Presence::zelkoIdOf(const std::string& address) const {
  if (address.starts_with("@")) {
    return sources_->friendIdByUsername(address);
  }
  if (address.find(':') == std::string::npos) {
    return sources_->friendIdOf(address);
  }
  return std::nullopt;
}

std::optional<InboxPresence> Presence::ofId(const std::string& id) const {
  if (sources_->apart(id)) {
    return std::nullopt;
  }
  const auto own = sources_->netPresenceOfId(id);
  if (!own) {
    return std::nullopt;
  }
  return InboxPresence{kOwnNetwork, own->online, own->away, own->busy, own->lastSeen, std::nullopt};
}

std::optional<InboxPresence> Presence::of(const std::string& address) const {
  const auto id = zelkoIdOf(address);
  const auto own = id ? ofId(*id) : std::nullopt;
  if (own && own->active()) {
    return own;
  }
  const auto inbox = sources_->inboxPresenceOf(address);
  if ((inbox && inbox->online) || !own) {
    return inbox;
  }
  if (!inbox) {
    return own;
  }
  if (!own->lastSeen) {
    return inbox;
  }
  if (!inbox->lastSeen) {
    return own;
  }
  return *own->lastSeen > *inbox->lastSeen ? own : inbox;
}

}  // namespace doviridaz

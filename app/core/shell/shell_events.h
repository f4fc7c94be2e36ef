#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/core/state/notifier.h"
#include "base/stream.h"
#include "base/task.h"

namespace core {

// Someone joined a circle of the user's.
struct CircleJoin {
  std::string seed;  // the circle's
  std::string line;  // what the toast says
};

// A notice about a plugin pack; "withdrawn" ones point at the pack.
struct PackNotice {
  std::string kind;
  std::string text;
  std::string pack;  // the pack's registry id
};

// What the shell hears from the app-wide services that concern the user but no single screen: calls,
// circles, links held from before the window, the start-up sheets, plugin packs and watched names. Those
// services are not in the app yet; each answer here is the one for a service that is missing — nothing
// rings, no notes, no joins, no held links, no sheets — so the shell reacts to nothing. The services
// install their own when they come; `changed()` tells the shell that a note or the call changed.
class ShellEvents : public Notifier {
 public:
  ~ShellEvents() override = default;
  static ShellEvents& instance();
  // None goes back to the absent one.
  static void install(std::shared_ptr<ShellEvents> events);

  // Calls: whether an offer rings now, and answering it ("decline", or anything else to join); a refusal
  // throws with its sentence.
  virtual bool ringing() const { return false; }
  virtual base::Task<void> answerRing(std::string action);

  // Notes cleared once the shell has shown them: the circle the user was removed from, the ended call.
  virtual std::optional<std::string> removal() const { return std::nullopt; }
  virtual void clearRemoval() {}
  virtual std::optional<std::string> callEnded() const { return std::nullopt; }
  virtual void clearCallEnded() {}

  // Circles: joins, the circle open on the side, opening one by seed (false when it is gone), and the
  // invite words that want renewing a while after start.
  base::Stream<CircleJoin>& joins() { return joins_; }
  virtual std::optional<std::string> openCircleSeed() const { return std::nullopt; }
  virtual bool openCircle(const std::string& /*seed*/) { return false; }
  virtual void renewInviteWords() {}

  // After the first frame: a circle link held from before the window, the username prompt and a held
  // add-me link (taken once).
  virtual base::Task<void> takeHeldLink();
  virtual void promptUsername() {}
  virtual std::optional<std::string> takeHeldAddMe() { return std::nullopt; }
  virtual void askToAdd(const std::string& /*link*/) {}

  // The start-up sheets, one after the other, then the gifted packs whenever the own profile changes.
  virtual base::Task<void> whatsNew();
  virtual base::Task<void> earningGuide();
  virtual void packGifts() {}
  Notifier& profile() { return profile_; }
  void profileChanged() { profile_.changed(); }

  base::Stream<PackNotice>& notices() { return notices_; }
  // Sentences about watched names, ready to show.
  base::Stream<std::string>& nameNotices() { return nameNotices_; }

  void changed() { notifyListeners(); }

 private:
  class Profile : public Notifier {
   public:
    void changed() { notifyListeners(); }
  };

  base::Stream<CircleJoin> joins_;
  base::Stream<PackNotice> notices_;
  base::Stream<std::string> nameNotices_;
  Profile profile_;
};

}  // namespace core

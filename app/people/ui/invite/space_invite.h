#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/state/notifier.h"
#include "app/people/ui/invite/invite_target.h"
#include "base/task.h"
#include "engine/ui/component.h"

namespace people {

// A space as the invite reads it.
struct SpaceChannel {
  std::string name;
  std::optional<std::string> groupId;  // set for the space of a group conversation
  bool blended = false;                // shared with other circles
  std::string link;
  std::string room;
};

// What inviting to a space needs of the voice service and of circles. Neither is in the app yet: the
// absent one has no call, hears of nobody in a room, reaches no friend, opens no blend sheet, and never
// changes. A service that is there tells its listeners whenever a call or a room's people change
// (`changed`), so that whoever shows who is inside shows it again.
class SpaceVoice : public core::Notifier {
 public:
  virtual ~SpaceVoice() = default;
  static SpaceVoice& instance();
  static void install(std::shared_ptr<SpaceVoice> voice);

  // The room of the call running now, and its members' account ids.
  virtual std::optional<std::string> callRoom() const { return std::nullopt; }
  virtual std::vector<std::string> callMembers() const { return {}; }
  // Who the relay last reported present in a room.
  virtual std::vector<std::string> inChannel(const std::string& /*room*/) const { return {}; }
  // Invites friends into the space inside the app; answers the ones not reached.
  virtual base::Task<std::vector<Buddy>> share(SpaceChannel channel, std::vector<Buddy> friends);
  // The sheet that adds a blended space to another circle.
  virtual void blendAdd(engine::ui::BuildContext& /*context*/, const SpaceChannel& /*channel*/) {}

 protected:
  void changed() { notifyListeners(); }
};

std::string spaceInviteWords(const SpaceChannel& channel);
// The account ids in the space now: the call's members while the user is in its call, else whom the
// relay reports present.
std::set<std::string> inSpace(const SpaceChannel& channel);
InviteTarget spaceInviteTarget(const SpaceChannel& channel);

// Opens nothing for a group conversation's space, the blend sheet for a blended one, else the invite
// sheet with the space as target.
void showSpaceInvite(engine::ui::BuildContext& context, const SpaceChannel& channel);

}  // namespace people

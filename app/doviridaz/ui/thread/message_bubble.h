#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/records/message.h"
#include "app/core/records/person.h"
#include "app/doviridaz/message/mention.h"
#include "app/doviridaz/message/reaction.h"
#include "base/bytes.h"
#include "engine/ui/canvas.h"
#include "engine/ui/component.h"
#include "engine/ui/geometry.h"

namespace core {
class Sms;
}
namespace looks {
class Choices;
}

namespace doviridaz {

class Presence;

// One reaction emoji of a message with how many gave it and who, in the order the emoji first appeared.
struct ReactionRecord {
  std::string emoji;
  int count = 0;
  std::vector<std::string> names;
  bool operator==(const ReactionRecord&) const = default;
};
std::vector<ReactionRecord> reactionRecords(
    const std::vector<Reaction>& reactions,
    const std::function<std::optional<std::string>(const std::string&)>& name);

// One ordinary message of a chat: its parts, quoted reply, text or big emoji, sender and face in groups,
// reactions, the edited mark and the foot line with time and delivery state. The row builder decides the
// message's place (start or end of a run, group, sender, foot text) and hands in the callbacks; the bubble
// only decides how it looks and which gesture calls what. The message is one accessibility node (sender,
// time, text), takes keyboard focus, and opens its menu with Enter, the Menu key or Shift+F10.
class MessageBubble : public engine::ui::StatelessComponent {
 public:
  explicit MessageBubble(core::Message message) : message(std::move(message)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;

  core::Message message;
  std::optional<std::string> shown;  // words a plugin shows in place of the body
  bool first = true;
  bool last = true;
  bool group = false;
  std::optional<std::string> sender;
  std::optional<std::string> senderFace;     // the name the face is drawn from when the person is unknown
  std::optional<core::Person> senderPerson;  // whose face shows, with their presence
  std::optional<std::string> spokenSender;   // who a screen reader names when no sender line shows
  bool showFace = false;
  std::optional<std::string> foot;
  std::function<void(engine::ui::Rect)> onMenu;
  std::function<void()> onRetry;
  std::function<void()> onRetryDownload;
  std::vector<Reaction> reactions;
  std::function<void()> onReactions;                // a chip's tap without `onReact`
  std::function<void(const std::string&)> onReact;  // a chip's tap gives or takes back its emoji
  std::function<std::optional<std::string>(const std::string&)> reactorName;
  std::optional<std::string> edited;
  std::function<void()> onEdited;
  bool highlighted = false;
  bool entrance = false;
  bool hidden = false;
  std::function<void()> onReveal;
  bool onBackground = false;
  bool busy = false;
  std::int64_t thread = 0;
  std::vector<Mention> mentions;
  std::function<void(const Mention&)> onMention;
  // Opens a picture at full size; none: the picture overlay.
  std::function<void(engine::ui::BuildContext&, const base::Bytes&, std::optional<std::string> name,
                     std::optional<std::string> from)>
      openPicture;
  const looks::Choices* choices = nullptr;  // the app's settings: bubble colours, "big_emoji"
  core::Sms* sms = nullptr;                 // the app's facade when none
  const Presence* presence = nullptr;       // the app's presence when none
  std::optional<bool> desktop;              // asked of the facade when unset
  std::optional<double> windowWidth;        // the window's when unset

  // What a screen reader says for the message.
  std::string spoken() const;
};

// The corner radii of a bubble: big, except small ones on the sender's side where it joins its neighbours.
engine::ui::Radius bubbleCorners(bool mine, bool first, bool last, double big, double small);

}  // namespace doviridaz

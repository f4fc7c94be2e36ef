#pragma once

// The conversation view of one thread: header with its actions, the message list, the banners and the
// composer, or the sentence that says why nothing can be written here. Its state is a `ThreadModel`.

#include <functional>

#include "app/core/facade/sms.h"
#include "app/doviridaz/ui/thread/thread_model.h"
#include "app/doviridaz/ui/thread/thread_neighbours.h"
#include "engine/ui/component.h"

namespace doviridaz {

class Scheduled;
class StickerPacks;

class ThreadScreen : public engine::ui::StatefulComponent {
 public:
  ThreadScreen(core::Sms& sms, ThreadNeighbours& neighbours, ThreadOpen open)
      : sms(&sms), neighbours(&neighbours), open(std::move(open)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  core::Sms* sms;
  ThreadNeighbours* neighbours;
  ThreadOpen open;
  // Opens this conversation in the full app; only the chat-bubble host gives it.
  std::function<void()> onOpenInApp;
  // Whether the app is in front; marking read follows it.
  std::function<bool()> inFront;
  base::Clock* clock = &base::Clock::current();
  // Where the sticker picker finds its packs; none: the app's (no packs until the sticker service exists).
  StickerPacks* stickers = nullptr;
  // Where send-later messages are kept; none: the app's. One that is not running schedules nothing.
  Scheduled* scheduled = nullptr;

  // The state of the screen shown for a thread, for tests and the shell.
  static ThreadModel* live(std::int64_t thread);
};

// Offers the thread screen to the shell as its conversation page, and the conversation list as its list
// when nobody offered one yet, so opening a row opens its thread.
void offerThreadToTheShell();

// The neighbours the shell's thread screens ask; the base until the services exist.
ThreadNeighbours& threadNeighbours();

class Friends;
// Puts the app's friends service behind the shell's thread screens (texts to friends by username, who is
// a friend); none leaves them as without it. The service outlives the screens.
void threadFriends(Friends* service);

}  // namespace doviridaz

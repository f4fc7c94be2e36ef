#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/doviridaz/ui/thread/chat_scroll_controller.h"
#include "engine/ui/canvas.h"
#include "engine/ui/component.h"
#include "engine/ui/geometry.h"
#include "engine/ui/render_component.h"

namespace engine::ui {
class UiRoot;
}

namespace doviridaz {

// Where an opened reply thread shows.
enum class ThreadPlace { aside, beside, page };

// In the shell's side area when the screen is a pane root of the wide shell, beside the chat when the window
// is wide (640 and up outside the shell), else as a page of its own.
ThreadPlace threadPlaceOf(engine::ui::BuildContext& context);
// The same from what it is decided by (for tests and callers without a context).
ThreadPlace threadPlace(bool inShell, bool shellWide, bool paneRoot, double windowWidth);

// "No replies yet", "1 reply", "12 replies".
std::string threadCountText(int count);
// "now", "5m", "3h", "6d", then the day heading.
std::string ago(std::int64_t timeMicros, std::optional<std::int64_t> nowMicros = std::nullopt);
// The thread panel's width beside a chat: 40 % of the room, between 300 and 420.
double threadPanelWidth(double available);

// The side pane of an open thread: "Thread", the place it belongs to, a close button, and the thread view.
class ThreadAside : public engine::ui::StatelessComponent {
 public:
  ThreadAside(std::string title, std::function<void()> onClose, engine::ui::Child content)
      : title(std::move(title)), onClose(std::move(onClose)), content(std::move(content)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  std::string title;
  std::function<void()> onClose;
  engine::ui::Child content;
};

// A chat and a thread panel side by side; under 600 wide the panel alone.
class BesideThread : public engine::ui::RenderComponent {
 public:
  BesideThread(engine::ui::Child chat, engine::ui::Child panel, engine::ui::Color rule)
      : RenderComponent({std::move(chat), std::move(panel)}), rule(rule) {}
  engine::ui::Color rule;
  engine::ui::Size layout(engine::ui::RenderElement& self, const engine::ui::Constraints& c) const override;
  void paint(engine::ui::RenderElement& self, engine::ui::Canvas& canvas,
             engine::ui::Offset origin) const override;
  bool showsChild(const engine::ui::RenderElement& self, const engine::ui::Element& child) const override;
};

// The rows of a thread, oldest at the top, kept at its newest end (offset 0); a short thread sits at the top.
class ThreadList : public engine::ui::StatelessComponent {
 public:
  ThreadList(ChatScrollController& controller, std::string listKey, engine::ui::Children children)
      : controller(&controller), listKey(std::move(listKey)), children(std::move(children)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  ChatScrollController* controller;
  std::string listKey;
  engine::ui::Children children;  // oldest first
  engine::ui::EdgeInsets padding;

  // After the coming frame, brings the list back to its newest end while `owner` (a state's life) lasts.
  static void follow(ChatScrollController& controller, engine::ui::UiRoot& root, std::weak_ptr<int> owner);
  static bool atFoot(const ChatScrollController& controller);
};

// The divider that counts a thread's replies.
class ThreadCount : public engine::ui::StatelessComponent {
 public:
  explicit ThreadCount(int count) : count(count) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  int count;
};

// The line under a message that opens its thread: the count, the newest reply's author, words and time.
class ThreadLine : public engine::ui::StatelessComponent {
 public:
  ThreadLine(int count, std::string who, std::string words, std::int64_t when, std::function<void()> onOpen)
      : count(count), who(std::move(who)), words(std::move(words)), when(when), onOpen(std::move(onOpen)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  int count;
  std::string who;
  std::string words;
  std::int64_t when;  // microseconds
  std::function<void()> onOpen;
  std::function<engine::ui::Child(double)> face;
  double indent = 0;
  bool open = false;
  bool mine = false;
  std::optional<std::int64_t> now;  // for tests
  // The newest words on one line.
  static std::string oneLine(const std::string& words);
};

// The small two-bubble mark of a thread.
class ThreadMark : public engine::ui::StatelessComponent {
 public:
  ThreadMark(engine::ui::Color color, double size) : color(color), size(size) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  engine::ui::Color color;
  double size;
};

}  // namespace doviridaz

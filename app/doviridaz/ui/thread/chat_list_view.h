#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/doviridaz/ui/thread/chat_scroll_controller.h"
#include "engine/ui/component.h"
#include "engine/ui/geometry.h"

namespace core {
class Sms;
}

namespace doviridaz {

// The message list of a chat screen: a reversed list of `count` rows (row 0 the newest, at the bottom) built
// by `builder`, its row heights kept under `listKey` ("sms:" + thread id, ...), scrolled by wheel, drag and
// the Page Up / Page Down / Home / End keys. `rowKey` gives each row's identity (the message key) so rows
// that arrive at the newest end leave the rows on screen still. `padding.bottom` is room below the newest
// row, `padding.top` above the oldest.
class ChatListView : public engine::ui::StatefulComponent {
 public:
  ChatListView(ChatScrollController& controller, std::string listKey, int count,
               std::function<engine::ui::Child(int)> builder, std::function<std::string(int)> rowKey)
      : controller(&controller),
        listKey(std::move(listKey)),
        count(count),
        builder(std::move(builder)),
        rowKey(std::move(rowKey)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  ChatScrollController* controller;
  std::string listKey;
  int count;
  std::function<engine::ui::Child(int)> builder;
  std::function<std::string(int)> rowKey;
  engine::ui::EdgeInsets padding;
  std::string label = "Messages";
  bool pinTop = false;  // a short list sits at the top
  // On the desktop its words are selectable with the mouse (ChatSelection); asked of the facade when unset.
  std::optional<bool> desktop;
  core::Sms* sms = nullptr;  // the app's facade when none
};

}  // namespace doviridaz

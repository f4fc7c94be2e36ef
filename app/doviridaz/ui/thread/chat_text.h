#pragma once

#include <string>

#include "engine/ui/component.h"
#include "engine/ui/text.h"

namespace doviridaz {

// A plain paragraph a chat list draws around its messages (a sender's name, a time, a day heading, a
// notice, big emoji). Inside a selectable list (ChatSelection) it takes part in the selection like a
// message's words: a drag may start on it, pass through it and copy it. Elsewhere it is the framework's
// text, unchanged.
class ChatText : public engine::ui::StatelessComponent {
 public:
  ChatText(std::string text, engine::ui::TextStyle style) : text(std::move(text)), style(std::move(style)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  std::string text;
  engine::ui::TextStyle style;
  engine::ui::TextAlign align = engine::ui::TextAlign::start;
};

}  // namespace doviridaz

#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/doviridaz/message/mention.h"
#include "app/doviridaz/ui/thread/span_text.h"
#include "engine/ui/component.h"

namespace core {
class Sms;
}

namespace doviridaz {

// A message's text as it is read: its light markup drawn (bold, italic, struck, code, dimmed, underlined,
// quote bars, list items, spoilers, masked links), web links that open through the platform, mentions that
// open the person, and a card for the first blend invite it holds.
class LinkedText : public engine::ui::StatefulComponent {
 public:
  LinkedText(std::string text, engine::ui::Color ink, engine::ui::TextStyle style)
      : text(std::move(text)), ink(ink), style(std::move(style)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  std::string text;
  engine::ui::Color ink;  // links, spoilers, code grounds, dimmed text and the quote bar
  engine::ui::TextStyle style;
  std::vector<Mention> mentions;
  std::optional<SpanLook> mentionStyle;           // weight 600 when absent
  std::function<void(const Mention&)> onMention;  // without it mentions are not clickable
  std::vector<TextPiece> before, after;
  core::Sms* sms = nullptr;  // the app's facade when none
};

}  // namespace doviridaz

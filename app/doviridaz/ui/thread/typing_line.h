#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/ui/component.h"

namespace doviridaz {

class Typing;

// The line above a composer that says who is typing in `chat`, with the bouncing dots. It fades in and
// grows from the bottom when someone starts, and fades out and shrinks to nothing when the last mark
// expires. A screen reader hears each change of the words.
class TypingLine : public engine::ui::StatefulComponent {
 public:
  TypingLine(std::string chat, std::function<std::string(const std::string&)> nameOf)
      : chat(std::move(chat)), nameOf(std::move(nameOf)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  std::string chat;
  std::function<std::string(const std::string&)> nameOf;
  std::optional<std::string> self;  // the user's own id, never listed
  Typing* typing = nullptr;         // the app's shared store when none
};

}  // namespace doviridaz

#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/looks/chat_background.h"
#include "app/looks/choices.h"
#include "engine/ui/component.h"

namespace looks {

// The row of round bubble colour swatches the settings choose with. `chosen` is an id, or the empty text
// for the "Same" entry that `includeSame` adds.
class BubbleSwatches : public engine::ui::StatelessComponent {
 public:
  BubbleSwatches(std::string chosen, std::function<void(const std::string&)> onChoose, bool includeSame,
                 const Choices* state = nullptr)
      : chosen(std::move(chosen)), onChoose(std::move(onChoose)), includeSame(includeSame), state(state) {}
  std::string chosen;
  std::function<void(const std::string&)> onChoose;
  bool includeSame;
  // Where the look is read from; none reads as the app's own look.
  const Choices* state;
  engine::ui::Child build(engine::ui::BuildContext& context) const override;

  // The ids shown, in order.
  static std::vector<std::string> shownIds(const std::string& chosen, bool includeSame, const Choices* state);
};

// What a conversation shows behind its messages.
class ChatBackgroundLayer : public engine::ui::StatelessComponent {
 public:
  explicit ChatBackgroundLayer(ChatBackground background) : background(std::move(background)) {}
  ChatBackground background;
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
};

// Keeps a caption readable on a busy background by setting it on a soft backing.
class OnBackground : public engine::ui::StatelessComponent {
 public:
  OnBackground(bool busy, engine::ui::Child child) : busy(busy), child(std::move(child)) {}
  bool busy;
  engine::ui::Child child;
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
};

}  // namespace looks

#pragma once

#include <optional>
#include <string>

#include "engine/ui/component.h"
#include "engine/ui/geometry.h"

namespace doviridaz {

// The quoted-reply block that bubbles and flat rows share: who is quoted (may be empty) and the quoted
// words on a faint ground with an accent bar at the start. The words are shown as they read, without
// their light markup, and a spoiler stays covered.
class FlatQuote : public engine::ui::StatelessComponent {
 public:
  FlatQuote(std::string name, std::string text, engine::ui::Color color)
      : name(std::move(name)), text(std::move(text)), color(color) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;

  std::string name;
  std::string text;
  engine::ui::Color color;  // the quoted sender's colour: the ground's tint and the words' ink

  // The quoted words as shown: the markup read and left out.
  static std::string shownWords(const std::string& text);
};

// A child on a rounded ground with a bar 3 wide along its start side, which the child is kept clear of.
class QuoteGround : public engine::ui::StatelessComponent {
 public:
  QuoteGround(engine::ui::Color tint, engine::ui::Color bar, double radius, engine::ui::EdgeInsets inset,
              engine::ui::Child child)
      : tint(tint), bar(bar), radius(radius), inset(inset), child(std::move(child)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;

  engine::ui::Color tint, bar;
  double radius;
  engine::ui::EdgeInsets inset;
  std::optional<engine::ui::EdgeInsets> margin;
  engine::ui::Child child;
};

}  // namespace doviridaz

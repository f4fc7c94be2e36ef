#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/geometry.h"
#include "engine/ui/text.h"

namespace doviridaz {

// What a stretch of a draft adds to the field's own style; unset fields keep the field's.
struct SpanStyle {
  std::optional<int> weight;
  bool italic = false;
  bool lineThrough = false;
  bool underline = false;
  std::optional<std::string> family;
  std::optional<engine::ui::Color> color;
  std::optional<engine::ui::Color> background;

  bool operator==(const SpanStyle&) const = default;
};

// One stretch of a draft as the field draws it, in UTF-16 positions; the mouse cursor defers to the field.
struct DraftPiece {
  int from = 0;
  int to = 0;
  std::u16string text;
  std::optional<SpanStyle> style;

  bool operator==(const DraftPiece&) const = default;
};

// The styled draft: the field's style over pieces covering the whole text in order. A plain draft is one
// piece in the field's style (underlined over the composing range when one is shown).
struct DraftSpan {
  engine::ui::TextStyle style;
  bool plain = false;
  std::vector<DraftPiece> children;
};

}  // namespace doviridaz

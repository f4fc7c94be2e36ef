#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/render_component.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text.h"

namespace doviridaz {

// The look one stretch of a paragraph adds to the paragraph's style.
struct SpanLook {
  std::optional<int> weight;
  bool italic = false;
  bool upright = false;  // undoes an italic paragraph style
  bool strike = false;
  bool underline = false;
  std::optional<engine::ui::Color> color;
  std::optional<engine::ui::Color> ground;
  std::optional<engine::ui::Color> decoration;  // of the underline and the strike
  std::optional<std::string> family;
  std::optional<double> size;
  bool tabular = false;
  bool operator==(const SpanLook&) const = default;
};

// One stretch of text in a paragraph, with what a tap on it does (links, mentions, spoilers).
struct TextPiece {
  std::string text;  // UTF-8
  SpanLook look;
  std::function<void()> onTap;
  std::string label;  // what a screen reader says for it, when not its text
  // What it is to the keyboard and a screen reader when it has an action (a link, or a button).
  engine::ui::SemanticsRole role = engine::ui::SemanticsRole::none;
};

// A paragraph of pieces in different looks, wrapped as one text; taps on a piece with an action run it.
// Children, when given, are laid over pieces: child i covers the box around piece anchors[i] (a link's
// focus stop and accessibility node); they take no part in painting beyond themselves.
class SpanText : public engine::ui::RenderComponent {
 public:
  SpanText(std::vector<TextPiece> pieces, engine::ui::TextStyle style)
      : pieces(std::move(pieces)), style(std::move(style)) {}
  std::vector<TextPiece> pieces;
  engine::ui::TextStyle style;
  // Other than start, it takes the whole width it is given and places its lines in it.
  engine::ui::TextAlign align = engine::ui::TextAlign::start;
  std::vector<int> anchors;
  // The piece drawn with a focus ring (a link the keyboard is on), none when -1.
  int focused = -1;
  engine::ui::Color focusColor{0, 0, 0, 1};
  // Part of a selectable region (ChatSelection): the region selects in it, and it is drawn highlighted.
  bool selectable = false;
  engine::ui::Color selectionColor{0.31, 0.36, 0.84, 0.4};

  engine::ui::Size layout(engine::ui::RenderElement& self, const engine::ui::Constraints& c) const override;
  void paint(engine::ui::RenderElement& self, engine::ui::Canvas& canvas,
             engine::ui::Offset origin) const override;
  bool hitTestSelf(const engine::ui::RenderElement& self, engine::ui::Offset p) const override;
  void handlePointer(engine::ui::RenderElement& self, const engine::ui::PointerEvent& e) const override;
  double baseline(const engine::ui::RenderElement& self) const override;
  std::unique_ptr<engine::ui::RenderData> createData() const override;

  // The whole text, and the piece under a point of a laid-out element (-1 for none).
  std::string plain() const;
  static int pieceAt(engine::ui::Element& e, engine::ui::Offset local);
  // The boxes a piece's text takes on its lines, in the element's coordinates (empty before layout).
  static std::vector<engine::ui::Rect> pieceBoxes(engine::ui::Element& e, int piece);

  // For a selectable region, on a laid-out SpanText element (else nothing happens, or 0 and empty):
  // the caret's byte index nearest a point, the byte length, the selected byte range and setting it.
  static int caretAt(engine::ui::Element& e, engine::ui::Offset local);
  static int charAt(engine::ui::Element& e, engine::ui::Offset local);  // of the character under it
  static int length(engine::ui::Element& e);
  static std::pair<int, int> selection(engine::ui::Element& e);
  static void select(engine::ui::Element& e, int from, int to);
};

}  // namespace doviridaz

#include "app/doviridaz/ui/thread/chat_text.h"

#include "app/doviridaz/ui/thread/chat_selection.h"
#include "app/doviridaz/ui/thread/span_text.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"

namespace doviridaz {

namespace ui = engine::ui;

ui::Child ChatText::build(ui::BuildContext& context) const {
  auto look = ChatSelectionLook::of(context);
  if (!look) {
    auto plain = std::make_shared<ui::Text>(text, style);
    plain->options.align = align;
    return plain;
  }
  TextPiece piece;
  piece.text = text;
  auto words = std::make_shared<SpanText>(std::vector<TextPiece>{std::move(piece)}, style);
  words->align = align;
  words->selectable = true;
  words->selectionColor = look->color;
  // A drag that starts on it selects (the list hears it): it must not scroll the list.
  ui::GestureCallbacks claim;
  claim.onDragStart = [](const ui::TapDetails&) {};
  claim.onDragUpdate = [](const ui::DragUpdate&) {};
  ui::SemanticsProperties spoken;
  spoken.label = text;
  return std::make_shared<ui::Semantics>(spoken, std::make_shared<ui::GestureDetector>(claim, words));
}

}  // namespace doviridaz

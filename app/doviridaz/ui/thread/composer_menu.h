#pragma once

// The composer field's own context menu: the field's cut, copy, paste and select-all, and, over a selection
// in a conversation that carries markup, Bold, Italic, Code, Strikethrough, Spoiler and Quote. A dark strip
// of buttons above the field's anchor.

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/component.h"
#include "engine/ui/editable_text.h"
#include "engine/ui/geometry.h"

namespace doviridaz {

class MarkdownController;

struct ComposerMenuItem {
  std::string label;
  std::function<void()> run;
};

// The field's items, then the formatting items when `formatting` holds and the selection is not collapsed.
std::vector<ComposerMenuItem> composerMenuItems(engine::ui::EditableTextState& field,
                                                MarkdownController& text, bool formatting);

// Where the strip starts and how wide it may be, on a screen `width` wide, for the field's anchor.
struct ComposerMenuPlace {
  double left = 0, top = 0, maxWidth = 0;
};
ComposerMenuPlace composerMenuPlace(double width, engine::ui::Offset anchor);

void showComposerMenu(engine::ui::BuildContext& context, engine::ui::Offset anchor,
                      std::vector<ComposerMenuItem> items);

}  // namespace doviridaz

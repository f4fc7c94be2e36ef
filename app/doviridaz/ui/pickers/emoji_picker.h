#pragma once

#include <functional>
#include <string>

#include "app/doviridaz/message/choice_store.h"
#include "app/doviridaz/ui/composer/emoji_shortcode_suggester.h"
#include "engine/ui/component.h"

namespace doviridaz {

// Opens the emoji picker's sheet from a composer's "Emoji" button. Every pick goes to `onPick` at once (the
// composer inserts it with `insertEmoji`) and the sheet stays; Escape, a tap on the scrim or the composer's
// own close ends it, and `closed` then runs, where the composer gives its field the keyboard focus back.
void showEmojiPicker(engine::ui::BuildContext& context, ChoiceStore& choices, EmojiTableSource table,
                     std::function<void(const std::string&)> onPick, std::function<void()> closed = {});

// How high the emoji sheet stands in a window of this height.
double emojiSheetHeight(double windowHeight);

}  // namespace doviridaz

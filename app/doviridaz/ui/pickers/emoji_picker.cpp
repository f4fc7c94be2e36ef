#include "app/doviridaz/ui/pickers/emoji_picker.h"

#include <algorithm>

#include "app/doviridaz/ui/composer/emoji_sheet.h"
#include "app/doviridaz/ui/pickers/picker_route.h"
#include "engine/ui/media.h"
#include "vendrel/src/components/ui_types.h"

namespace doviridaz {

namespace ui = engine::ui;

double emojiSheetHeight(double windowHeight) {
  return std::clamp(windowHeight * 0.55, 300.0, 480.0);
}

void showEmojiPicker(ui::BuildContext& context, ChoiceStore& choices, EmojiTableSource table,
                     std::function<void(const std::string&)> onPick, std::function<void()> closed) {
  const double height = emojiSheetHeight(ui::MediaData::of(context).size.height);
  showPickerSheet(
      context, height,
      [&choices, table = std::move(table), onPick = std::move(onPick)](
          ui::BuildContext&, std::function<void()> close) -> ui::Child {
        auto sheet = vendrel::make<EmojiSheet>(choices, table, onPick);
        sheet->onClose = std::move(close);
        return sheet;
      },
      std::move(closed));
}

}  // namespace doviridaz

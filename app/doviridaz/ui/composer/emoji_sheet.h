#pragma once

#include <functional>
#include <string>

#include "app/doviridaz/message/choice_store.h"
#include "app/doviridaz/ui/composer/emoji_shortcode_suggester.h"
#include "engine/ui/component.h"

namespace doviridaz {

// The emoji picker's sheet: search, skin tone, category tabs and the lazy grid of emoji. Each pick goes to
// `onPick` at once and the sheet stays, so several can be picked in a row; Escape calls `onClose`.
class EmojiSheet : public engine::ui::StatefulComponent {
 public:
  EmojiSheet(ChoiceStore& choices, EmojiTableSource table, std::function<void(const std::string&)> onPick)
      : choices(&choices), table(std::move(table)), onPick(std::move(onPick)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  ChoiceStore* choices;
  EmojiTableSource table;
  std::function<void(const std::string&)> onPick;
  std::function<void()> onClose;
  static constexpr const char* kUsagePage = "picker/emoji";
};

}  // namespace doviridaz

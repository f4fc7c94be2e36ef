#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/doviridaz/message/choice_store.h"
#include "app/doviridaz/ui/pickers/sticker_packs.h"
#include "engine/ui/component.h"

namespace doviridaz {

// The sticker picker's sheet: a row of pack tabs, the note on plain pictures in sealed chats, and the lazy
// grid of the current pack. A tap on a sticker hands its asset path to `onPicked`; the last chosen pack is
// kept under "sticker_pack".
class StickerSheet : public engine::ui::StatefulComponent {
 public:
  StickerSheet(ChoiceStore& choices, StickerPacks& packs, bool encrypted)
      : choices(&choices), packs(&packs), encrypted(encrypted) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  ChoiceStore* choices;
  StickerPacks* packs;
  bool encrypted;
  std::function<void(const std::string&)> onPicked;
  static constexpr const char* kUsagePage = "picker/sticker";
};

// Opens the sheet from a composer's "Stickers" button; `done` gets the chosen sticker's asset path, or none
// when the sheet was closed without a choice.
void pickSticker(engine::ui::BuildContext& context, ChoiceStore& choices, StickerPacks& packs, bool encrypted,
                 std::function<void(std::optional<std::string>)> done);

// How high the sticker sheet stands in a window of this height.
double stickerSheetHeight(double windowHeight);

}  // namespace doviridaz

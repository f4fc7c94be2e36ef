#include "app/doviridaz/ui/pickers/sticker_packs.h"

namespace doviridaz {

StickerPacks& StickerPacks::absent() {
  static StickerPacks none;
  return none;
}

const StickerPack* currentPack(const std::vector<StickerPack>& packs,
                               const std::optional<std::string>& chosen, const std::string& remembered) {
  if (packs.empty()) return nullptr;
  const std::string& wanted = chosen ? *chosen : remembered;
  for (const auto& pack : packs)
    if (pack.id == wanted) return &pack;
  return &packs.front();
}

}  // namespace doviridaz

#pragma once

// The app's built-in sticker packs as the sticker picker sees them. No sticker service exists yet, so the
// base answers with no packs and no pictures, and the picker says it has none; the service overrides both
// once it reads the packaged packs.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/doviridaz/ui/thread/picture_decode.h"
#include "base/bytes.h"

namespace doviridaz {

struct StickerPack {
  std::string id;
  std::string name;
  std::vector<std::string> stickers;  // asset paths, "assets/stickers/" + id + "/..."
};

class StickerPacks {
 public:
  virtual ~StickerPacks() = default;
  // Calls `done` with the packs, in order, once they are read.
  virtual void packs(std::function<void(std::vector<StickerPack>)> done) { done({}); }
  // A sticker's picture decoded `widthPx` wide, none while it is not at hand.
  virtual std::optional<Surface> picture(const std::string& /*path*/, int /*widthPx*/) {
    return std::nullopt;
  }
  // A sticker's file as it is sent, none when it can't be read.
  virtual std::optional<base::Bytes> bytes(const std::string& /*path*/) { return std::nullopt; }
  // The answer while there is no sticker service.
  static StickerPacks& absent();
};

// The pack the sheet shows: the one chosen in this sheet, else the remembered one, else the first; none
// without packs.
const StickerPack* currentPack(const std::vector<StickerPack>& packs,
                               const std::optional<std::string>& chosen, const std::string& remembered);

}  // namespace doviridaz

#include "app/doviridaz/presence/presence_dot.h"

#include <algorithm>

#include "app/core/words/translated.h"

namespace doviridaz {

PresenceDotLook presenceDotLook(const InboxPresence& presence, double size) {
  PresenceDotLook look;
  look.border = std::max(0.18 * size, 1.0);
  if (presence.busy) {
    look.fill = 0xFFED4245;
    look.label = core::t("Busy");
    look.key = "presence-busy";
    look.mark = PresenceDotLook::Mark::bar;
    look.markWidth = 0.42 * size;
    look.markHeight = std::clamp(0.14 * size, 1.5, 3.0);
  } else if (presence.online) {
    look.fill = 0xFF34C759;
    look.label = core::t("Online on ") + presence.network;
    look.key = "presence-online";
  } else {
    look.fill = 0xFFF0B232;
    look.label = core::t("Away");
    look.key = "presence-away";
    look.mark = PresenceDotLook::Mark::crescent;
    look.markWidth = look.markHeight = 0.5 * size;
    look.markX = 0.7;
    look.markY = -0.7;
  }
  return look;
}

}  // namespace doviridaz

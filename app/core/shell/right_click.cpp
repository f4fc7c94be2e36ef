#include "app/core/shell/right_click.h"

namespace core {
namespace {

struct Kept {
  std::optional<engine::ui::Offset> at;
  engine::ui::Micros time = 0;
};
Kept& kept() {
  static Kept value;
  return value;
}

}  // namespace

void RightClick::pressed(const engine::ui::PointerEvent& event, engine::ui::Micros now) {
  if (event.type != engine::ui::PointerType::down) return;
  if (event.kind == engine::ui::PointerKind::mouse && (event.buttons & engine::ui::kSecondaryButton)) {
    kept() = {event.position, now};
  } else {
    forget();
  }
}

std::optional<engine::ui::Offset> RightClick::take(engine::ui::Micros now) {
  Kept value = kept();
  forget();
  if (!value.at || now - value.time > 2'000'000) return std::nullopt;
  return value.at;
}

void RightClick::forget() {
  kept() = {};
}

}  // namespace core

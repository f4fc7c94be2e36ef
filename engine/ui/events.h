#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/geometry.h"
#include "engine/ui/scheduler.h"

namespace engine::ui {

enum class PointerKind { mouse, touch };
enum class PointerType { down, move, up, cancel, hover, scroll, exit };

inline constexpr int kPrimaryButton = 1;
inline constexpr int kSecondaryButton = 2;
inline constexpr int kMiddleButton = 4;

struct PointerEvent {
  PointerType type = PointerType::down;
  PointerKind kind = PointerKind::mouse;
  int pointer = 0;
  int buttons = kPrimaryButton;
  Offset position;       // in the window's logical pixels
  Offset localPosition;  // in the receiving element's coordinates
  Offset scrollDelta;    // logical pixels, positive scrolls content up / left
  Micros time = 0;
  int modifiers = 0;  // keyboard modifiers held when a button went down
  Matrix toLocal;  // window to the receiving element, set on delivery
};

// Modifier bits, and key values that are the desktop's key symbols, so a window passes them unchanged.
inline constexpr int kShift = 1, kControl = 4, kAlt = 8, kMeta = 0x10000000;
namespace keys {
inline constexpr std::uint32_t tab = 0xff09, isoLeftTab = 0xfe20, enter = 0xff0d, kpEnter = 0xff8d,
                               escape = 0xff1b, space = 0x20, backspace = 0xff08, del = 0xffff, left = 0xff51,
                               up = 0xff52, right = 0xff53, down = 0xff54, home = 0xff50, end = 0xff57,
                               pageUp = 0xff55, pageDown = 0xff56, a = 0x61, c = 0x63, v = 0x76, x = 0x78;
}  // namespace keys

enum class KeyType { down, repeat, up };

struct KeyEvent {
  KeyType type = KeyType::down;
  std::uint32_t key = 0;
  int modifiers = 0;
  std::string text;  // the characters the key types, if any
};

enum class KeyResult { ignored, handled, skipRemaining };

}  // namespace engine::ui

#pragma once

#include <gtk/gtk.h>

#include "engine/view.h"

// The host's end of "zelko_desktop/window": "splash" (false: the splash is over, the window is normal) and
// "compact" (true: a narrow window for the welcome and the other single-column pages; false: the normal
// size again).
inline constexpr const char* kWindowChannel = "zelko_desktop/window";

// The compact window's size, and the normal one's.
inline constexpr int kCompactWidth = 480, kCompactHeight = 760;

void window_modes_attach(engine::View* view, GtkWindow* window, int normalWidth, int normalHeight);

#pragma once

#include <gtk/gtk.h>

#include <functional>

G_DECLARE_FINAL_TYPE(MyApplication, my_application, MY, APPLICATION, GtkApplication)

// The launcher's application: one window hosting the engine's view, unique on the session bus unless a
// separate data folder is named in ZELKO_DESK_DIR.
MyApplication* my_application_new();

// The reverse-domain identifier, also the program name.
inline constexpr const char* kApplicationId = "app.corvel.ZelkoDoviridaz";

// How the main window is decorated.
enum class Decoration { headerBar, titleBar, undecorated };

// The decoration rule, apart from GTK so it can be tested: on X11 a header bar only under GNOME Shell; on
// Wayland no decoration on a tiling desktop; otherwise a header bar. `env` reads one variable.
Decoration choose_decoration(bool x11, const char* windowManagerName, bool wayland,
                             const std::function<const char*(const char*)>& env);

// True when any ':'-separated part of `value` names a tiling desktop, in any ASCII case.
gboolean is_tiling_desktop_name(const gchar* value);

void first_frame_cb(MyApplication* application, GtkWidget* view);

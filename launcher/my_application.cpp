#include "launcher/my_application.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <gtk/gtk-a11y.h>

#include "engine/view.h"
#include "launcher/generated_plugin_registrant.h"
#include "launcher/links.h"
#include "launcher/window_modes.h"

struct _MyApplication {
  GtkApplication parent_instance;
  gchar** entry_arguments;
};

G_DEFINE_TYPE(MyApplication, my_application, GTK_TYPE_APPLICATION)

namespace {

constexpr const char* kTitle = "Corvel";
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;

bool isSet(const char* value) {
  return value != nullptr && *value != '\0';
}

const char* readEnv(const char* name) {
  return g_getenv(name);
}

}  // namespace

gboolean is_tiling_desktop_name(const gchar* value) {
  if (!isSet(value)) return FALSE;
  static const char* const kTiling[] = {"hyprland", "sway", "niri", "river", "dwl", "qtile"};
  gchar** parts = g_strsplit(value, ":", -1);
  gboolean found = FALSE;
  for (gchar** p = parts; *p != nullptr && !found; ++p) {
    for (const char* name : kTiling) {
      if (g_ascii_strcasecmp(*p, name) == 0) {
        found = TRUE;
        break;
      }
    }
  }
  g_strfreev(parts);
  return found;
}

Decoration choose_decoration(bool x11, const char* windowManagerName, bool wayland,
                             const std::function<const char*(const char*)>& env) {
  const bool headerBar = !x11 || g_strcmp0(windowManagerName, "GNOME Shell") == 0;
  bool tiling = false;
  if (wayland) {
    tiling = isSet(env("HYPRLAND_INSTANCE_SIGNATURE")) || isSet(env("SWAYSOCK")) ||
             isSet(env("NIRI_SOCKET")) || is_tiling_desktop_name(env("XDG_CURRENT_DESKTOP")) ||
             is_tiling_desktop_name(env("XDG_SESSION_DESKTOP"));
  }
  if (tiling) return Decoration::undecorated;
  return headerBar ? Decoration::headerBar : Decoration::titleBar;
}

void first_frame_cb(MyApplication*, GtkWidget* view) {
  gtk_widget_show(gtk_widget_get_toplevel(view));
}

static void my_application_activate(GApplication* application) {
  MyApplication* self = MY_APPLICATION(application);
  GList* windows = gtk_application_get_windows(GTK_APPLICATION(application));
  if (windows != nullptr) {
    // Never a second window; a window still waiting for its first frame stays hidden.
    if (gtk_widget_get_visible(GTK_WIDGET(windows->data))) gtk_window_present(GTK_WINDOW(windows->data));
    return;
  }

  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(GTK_APPLICATION(application)));
  bool x11 = false, wayland = false;
  const char* windowManager = nullptr;
#ifdef GDK_WINDOWING_X11
  GdkScreen* screen = gtk_window_get_screen(window);
  if (GDK_IS_X11_SCREEN(screen)) {
    x11 = true;
    windowManager = gdk_x11_screen_get_window_manager_name(screen);
  }
#endif
#ifdef GDK_WINDOWING_WAYLAND
  wayland = GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window)));
#endif
  switch (choose_decoration(x11, windowManager, wayland, readEnv)) {
    case Decoration::undecorated:
      gtk_window_set_title(window, kTitle);
      gtk_window_set_decorated(window, FALSE);
      break;
    case Decoration::headerBar: {
      // The window keeps its title too: screen readers and the desktop's window lists read it there.
      gtk_window_set_title(window, kTitle);
      GtkHeaderBar* header = GTK_HEADER_BAR(gtk_header_bar_new());
      gtk_widget_show(GTK_WIDGET(header));
      gtk_header_bar_set_title(header, kTitle);
      gtk_header_bar_set_show_close_button(header, TRUE);
      gtk_window_set_titlebar(window, GTK_WIDGET(header));
      break;
    }
    case Decoration::titleBar:
      gtk_window_set_title(window, kTitle);
      break;
  }
  gtk_window_set_default_size(window, kDefaultWidth, kDefaultHeight);

  engine::Project project;
  std::vector<std::string> arguments;
  for (gchar** a = self->entry_arguments; a != nullptr && *a != nullptr; ++a)
    arguments.emplace_back(*a);
  project.setEntryArguments(std::move(arguments));
  engine::View* view = engine::View::create(project);
  GdkRGBA black;
  gdk_rgba_parse(&black, "#000000");
  view->setBackgroundColor(black);
  gtk_widget_show(view->widget());
  gtk_container_add(GTK_CONTAINER(window), view->widget());

  // The window is shown only once the module has drawn its first frame.
  g_signal_connect_swapped(view->widget(), "first-frame", G_CALLBACK(first_frame_cb), self);
  gtk_widget_realize(view->widget());
  fl_register_plugins(&view->pluginRegistry());
  links_attach(view);
  window_modes_attach(view, window, kDefaultWidth, kDefaultHeight);
  gtk_widget_grab_focus(view->widget());
}

static gboolean my_application_local_command_line(GApplication* application, gchar*** arguments,
                                                  int* exit_status) {
  MyApplication* self = MY_APPLICATION(application);
  GPtrArray* entry = g_ptr_array_new();
  GPtrArray* links = g_ptr_array_new();
  for (gchar** a = *arguments + 1; *a != nullptr; ++a) {
    g_ptr_array_add(links_is_link(*a) ? links : entry, g_strdup(*a));
  }
  g_ptr_array_add(entry, nullptr);
  g_strfreev(self->entry_arguments);
  self->entry_arguments = reinterpret_cast<gchar**>(g_ptr_array_free(entry, FALSE));

  GError* error = nullptr;
  if (!g_application_register(application, nullptr, &error)) {
    g_warning("Failed to register: %s", error->message);
    g_error_free(error);
    g_ptr_array_free(links, TRUE);
    *exit_status = 1;
    return TRUE;
  }
  // In a second launch these run in the first instance, in this order.
  for (guint i = 0; i < links->len; ++i) {
    g_action_group_activate_action(
        G_ACTION_GROUP(application), "open-link",
        g_variant_new_string(static_cast<const char*>(g_ptr_array_index(links, i))));
    g_free(g_ptr_array_index(links, i));
  }
  g_ptr_array_free(links, TRUE);
  g_application_activate(application);
  *exit_status = 0;
  return TRUE;
}

static void my_application_startup(GApplication* application) {
  G_APPLICATION_CLASS(my_application_parent_class)->startup(application);
  g_set_application_name(kTitle);
  // Screen readers list the app by its accessible root's name, which GTK takes from the program name, the
  // identifier; people know it by its title.
  AtkObject* root = atk_get_root();
  if (root && GTK_IS_TOPLEVEL_ACCESSIBLE(root))
    ATK_OBJECT_GET_CLASS(root)->get_name = [](AtkObject*) -> const gchar* {
      return g_get_application_name();
    };
  links_add_action(application);
}

static void my_application_shutdown(GApplication* application) {
  G_APPLICATION_CLASS(my_application_parent_class)->shutdown(application);
}

static void my_application_dispose(GObject* object) {
  MyApplication* self = MY_APPLICATION(object);
  g_clear_pointer(&self->entry_arguments, g_strfreev);
  G_OBJECT_CLASS(my_application_parent_class)->dispose(object);
}

static void my_application_class_init(MyApplicationClass* klass) {
  G_APPLICATION_CLASS(klass)->activate = my_application_activate;
  G_APPLICATION_CLASS(klass)->local_command_line = my_application_local_command_line;
  G_APPLICATION_CLASS(klass)->startup = my_application_startup;
  G_APPLICATION_CLASS(klass)->shutdown = my_application_shutdown;
  G_OBJECT_CLASS(klass)->dispose = my_application_dispose;
}

static void my_application_init(MyApplication*) {}

MyApplication* my_application_new() {
  g_set_prgname(kApplicationId);
  const char* dir = g_getenv("ZELKO_DESK_DIR");
  // A launcher for another data folder is always its own instance.
  const GApplicationFlags flags = isSet(dir) ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS;
  return MY_APPLICATION(
      g_object_new(my_application_get_type(), "application-id", kApplicationId, "flags", flags, nullptr));
}

#include "launcher/links.h"

#include <memory>
#include <string>

#include "engine/method_channel.h"

namespace {

constexpr char kScheme[] = "zelkomsg:";
constexpr gsize kSchemeLength = sizeof(kScheme) - 1;

// Process-wide and never freed: they serve the one window the launcher ever makes.
engine::MethodChannel* g_channel = nullptr;
GSList* g_pending = nullptr;
gboolean g_taken = FALSE;

void method_call(const engine::MethodCall& call, engine::MethodChannel::Respond respond) {
  if (call.method != "take") {
    respond(engine::MethodResult::notImplemented());
    return;
  }
  engine::EncodableList links;
  for (GSList* l = g_pending; l != nullptr; l = l->next)
    links.emplace_back(static_cast<const char*>(l->data));
  g_slist_free_full(g_pending, g_free);
  g_pending = nullptr;
  g_taken = TRUE;
  respond(engine::MethodResult::success(std::move(links)));
}

}  // namespace

gboolean links_is_link(const gchar* argument) {
  return argument != nullptr && strlen(argument) > kSchemeLength &&
         g_ascii_strncasecmp(argument, kScheme, kSchemeLength) == 0;
}

bool links_receive(const gchar* link) {
  if (!links_is_link(link)) return false;
  if (g_taken && g_channel != nullptr) {
    g_channel->invokeMethod("open", engine::EncodableValue(std::string(link)));
  } else {
    // Appending to a singly linked list walks it; a handful of links waiting at start-up is all there is.
    g_pending = g_slist_append(g_pending, g_strdup(link));
  }
  return true;
}

void open_link_activated(GSimpleAction*, GVariant* parameter, gpointer application) {
  if (parameter == nullptr || !g_variant_is_of_type(parameter, G_VARIANT_TYPE_STRING)) return;
  if (!links_receive(g_variant_get_string(parameter, nullptr))) return;
  GList* windows = gtk_application_get_windows(GTK_APPLICATION(application));
  // A window whose first frame is not drawn yet stays hidden; the link waits in the queue.
  if (windows != nullptr && gtk_widget_get_visible(GTK_WIDGET(windows->data))) {
    gtk_window_present(GTK_WINDOW(windows->data));
  }
}

void links_add_action(GApplication* application) {
  GSimpleAction* action = g_simple_action_new("open-link", G_VARIANT_TYPE_STRING);
  g_signal_connect(action, "activate", G_CALLBACK(open_link_activated), application);
  g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action));
  g_object_unref(action);
}

void links_attach_messenger(engine::BinaryMessenger& hostMessenger) {
  if (g_channel != nullptr) return;
  g_channel = new engine::MethodChannel(hostMessenger, kLinksChannel);
  g_channel->setMethodCallHandler(method_call);
}

void links_attach(engine::View* view) {
  links_attach_messenger(view->hostMessenger());
}

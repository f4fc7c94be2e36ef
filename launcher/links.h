#pragma once

#include <gtk/gtk.h>

#include "engine/binary_messenger.h"
#include "engine/view.h"

// Links of the app's scheme reach the module over the channel "zelko_desktop/links": queued until the
// module takes them once, passed on as "open" after that.

inline constexpr const char* kLinksChannel = "zelko_desktop/links";

// True for an argument longer than nine characters whose first nine are "zelkomsg:" in any ASCII case.
gboolean links_is_link(const gchar* argument);

// Adds the "open-link" action (one string parameter) to the application.
void links_add_action(GApplication* application);
void open_link_activated(GSimpleAction* action, GVariant* parameter, gpointer application);

// Creates the channel once, on the host end of the view's messenger, and answers the module's calls.
void links_attach(engine::View* view);

// The parts of the above that do not need GTK, for the launcher's own tests.
void links_attach_messenger(engine::BinaryMessenger& hostMessenger);
// Queues or forwards one link string as the action handler does; false when the string is not a link.
bool links_receive(const gchar* link);

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "app/desktop/notices/gio_notifier.h"
#include "base/main_loop.h"

namespace desktop {
namespace {

// A desktop notification server on a private session bus that records what it is shown.
struct FakeNotificationServer {
  std::string summary;
  std::string body;
  std::vector<std::string> actions;
  guint32 lastId = 0;
  GDBusConnection* connection = nullptr;

  static void call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* server = static_cast<FakeNotificationServer*>(data);
    if (g_strcmp0(method, "Notify") == 0) {
      const gchar* summary = nullptr;
      const gchar* body = nullptr;
      GVariantIter* actions = nullptr;
      g_variant_get(parameters, "(&su&s&s&s^a&sa{sv}i)", nullptr, nullptr, nullptr, &summary, &body, nullptr,
                    nullptr, nullptr);
      GVariant* list = g_variant_get_child_value(parameters, 5);
      actions = g_variant_iter_new(list);
      const gchar* action = nullptr;
      while (g_variant_iter_next(actions, "&s", &action))
        server->actions.push_back(action);
      g_variant_iter_free(actions);
      g_variant_unref(list);
      server->summary = summary;
      server->body = body;
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", ++server->lastId));
    } else if (g_strcmp0(method, "GetCapabilities") == 0) {
      const gchar* caps[] = {"actions", "body", nullptr};
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
    } else {
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
  }
};

constexpr const char* kInterface = R"(<node><interface name="org.freedesktop.Notifications">
<method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
<arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
<arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/></method>
<method name="CloseNotification"><arg type="u" direction="in"/></method>
<method name="GetCapabilities"><arg type="as" direction="out"/></method>
<signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
</interface></node>)";

TEST(GioNotifierOnABus, TheDesktopIsShownTheNoticeAndItsPressComesBack) {
  GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
  g_test_dbus_up(bus);

  FakeNotificationServer server;
  server.connection = g_dbus_connection_new_for_address_sync(
      g_test_dbus_get_bus_address(bus),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  ASSERT_NE(server.connection, nullptr);
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
  const GDBusInterfaceVTable table{&FakeNotificationServer::call, nullptr, nullptr, {}};
  g_dbus_connection_register_object(server.connection, "/org/freedesktop/Notifications", node->interfaces[0],
                                    &table, &server, nullptr, nullptr);
  GVariant* owned = g_dbus_connection_call_sync(
      server.connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 0u), nullptr,
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  ASSERT_NE(owned, nullptr);
  g_variant_unref(owned);

  GApplication* application = g_application_new("org.corvel.NoticeBusTest", G_APPLICATION_NON_UNIQUE);
  ASSERT_TRUE(g_application_register(application, nullptr, nullptr));
  std::vector<std::string> pressed;
  {
    GioNotifier notifier(application, [&](const std::string& key) { pressed.push_back(key); });
    EXPECT_TRUE(notifier.post("chat:9", "Ana", "see you at 5"));
    ASSERT_TRUE(base::runUntil([&] { return server.lastId > 0; }, std::chrono::seconds(5)));
    EXPECT_EQ(server.summary, "Ana");
    EXPECT_EQ(server.body, "see you at 5");
    EXPECT_NE(std::find(server.actions.begin(), server.actions.end(), "default"), server.actions.end());

    g_dbus_connection_emit_signal(server.connection, nullptr, "/org/freedesktop/Notifications",
                                  "org.freedesktop.Notifications", "ActionInvoked",
                                  g_variant_new("(us)", server.lastId, "default"), nullptr);
    EXPECT_TRUE(base::runUntil([&] { return !pressed.empty(); }, std::chrono::seconds(5)));
  }
  EXPECT_EQ(pressed, std::vector<std::string>{"chat:9"});

  g_object_unref(application);
  g_dbus_node_info_unref(node);
  g_object_unref(server.connection);
  g_test_dbus_down(bus);
  g_object_unref(bus);
}

}  // namespace
}  // namespace desktop

#include "app/desktop/notices/gio_notifier.h"

namespace desktop {

GioNotifier::GioNotifier(GApplication* application, std::function<void(const std::string&)> pressed)
    : application_(G_APPLICATION(g_object_ref(application))),
      action_(g_simple_action_new(kActionName, G_VARIANT_TYPE_STRING)),
      pressed_(std::move(pressed)) {
  g_signal_connect(action_, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant* key, gpointer self) {
                     auto* notifier = static_cast<GioNotifier*>(self);
                     if (key && notifier->pressed_) notifier->pressed_(g_variant_get_string(key, nullptr));
                   }),
                   this);
  g_action_map_add_action(G_ACTION_MAP(application_), G_ACTION(action_));
}

GioNotifier::~GioNotifier() {
  g_action_map_remove_action(G_ACTION_MAP(application_), kActionName);
  g_signal_handlers_disconnect_by_data(action_, this);
  g_object_unref(action_);
  g_object_unref(application_);
}

bool GioNotifier::deliverable() const {
  return g_application_get_is_registered(application_) && g_application_get_dbus_connection(application_);
}

NoticePayload GioNotifier::payloadOf(const std::string& key, const std::string& title,
                                     const std::string& body) {
  return {title, body, std::string("app.") + kActionName, key};
}

bool GioNotifier::post(const std::string& key, const std::string& title, const std::string& body) {
  // Before registration, or without a session bus, there is no one to hand a notice to.
  if (!deliverable()) return false;
  const NoticePayload payload = payloadOf(key, title, body);
  GNotification* notification = g_notification_new(payload.title.c_str());
  g_notification_set_body(notification, payload.body.c_str());
  g_notification_set_default_action_and_target_value(notification, payload.action.c_str(),
                                                     g_variant_new_string(payload.target.c_str()));
  g_application_send_notification(application_, key.c_str(), notification);
  g_object_unref(notification);
  return true;
}

void GioNotifier::remove(const std::string& key) {
  if (deliverable()) g_application_withdraw_notification(application_, key.c_str());
}

}  // namespace desktop

#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "app/desktop/notices/notifier.h"

namespace desktop {

// What a notice carries to the desktop: its texts, and the application action that pressing it runs with
// the notice's key.
struct NoticePayload {
  std::string title;
  std::string body;
  std::string action;
  std::string target;
};

// Notices through GNotification on the launcher's GApplication. Pressing one runs the application action
// "notice-opened" with the notice's key, which goes to `pressed`.
class GioNotifier : public Notifier {
 public:
  GioNotifier(GApplication* application, std::function<void(const std::string& key)> pressed);
  ~GioNotifier() override;
  GioNotifier(const GioNotifier&) = delete;
  GioNotifier& operator=(const GioNotifier&) = delete;

  bool post(const std::string& key, const std::string& title, const std::string& body) override;
  void remove(const std::string& key) override;

  static NoticePayload payloadOf(const std::string& key, const std::string& title, const std::string& body);
  static constexpr const char* kActionName = "notice-opened";

 private:
  bool deliverable() const;

  GApplication* application_;
  GSimpleAction* action_;
  std::function<void(const std::string&)> pressed_;
};

}  // namespace desktop

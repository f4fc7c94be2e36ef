#pragma once

#include <gtk/gtk.h>

#include "engine/ui/atk_bridge.h"
#include "engine/ui/host.h"
#include "engine/ui/ui_root.h"
#include "engine/view.h"

namespace engine::ui {

// Frame time while a frame is drawn (the frame clock's), monotonic time otherwise.
class WindowClock : public Clock {
 public:
  Micros now() const override { return frameTime_ >= 0 ? frameTime_ : g_get_monotonic_time(); }
  Micros frameTime_ = -1;
};

// Connects a root to a real window's engine::View: frames on the view's frame clock, GDK input, the
// input method, cursors, clipboard, dropped files, and media data and lifecycle from the window and the
// desktop's settings.
class WindowHost : public engine::ViewDelegate, public Host {
 public:
  explicit WindowHost(engine::View& view);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  UiRoot& root() { return *root_; }
  void setApp(Child app) { root_->setApp(std::move(app)); }

  void paintFrame(cairo_t* cr, int widthPx, int heightPx, double scale) override;
  bool handleEvent(GdkEvent* event) override;
  AtkObject* accessibleRoot() override;

  void scheduleFrame() override;
  void setCursor(Cursor cursor) override;
  void setClipboardText(const std::string& text) override;
  void readClipboardText(std::function<void(std::optional<std::string>)> done) override;
  void setTextInputClient(TextInputClient* client) override;
  void setTextInputCaret(const Rect& rect) override;
  void semanticsChanged() override;
  AtkBridge& accessibility() { return *atk_; }

 private:
  void readDesktopSettings();
  void armTimer();
  void dispatchPointer(PointerType type, PointerKind kind, int pointer, int buttons, double x, double y,
                       int modifiers = 0);

  engine::View& view_;
  GtkWidget* widget_;
  WindowClock clock_;
  std::unique_ptr<UiRoot> root_;
  std::unique_ptr<AtkBridge> atk_;
  GtkIMContext* im_ = nullptr;
  TextInputClient* textClient_ = nullptr;
  guint timerSource_ = 0;
  std::vector<gulong> widgetHandlers_, settingsHandlers_;
  int buttons_ = 0;
  bool focused_ = false;
};

}  // namespace engine::ui

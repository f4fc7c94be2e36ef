#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "engine/binary_messenger.h"
#include "engine/plugin_registry.h"
#include "engine/project.h"

extern "C" {
// The handle the application module's entry receives; it is the engine::View.
typedef struct ZkView ZkView;
// The module's one entry point, looked up by this name: the view and the entry arguments. Returns 0 when
// the module started.
typedef int (*ZelkoAppMain)(ZkView* view, int argc, const char* const* argv);
}

namespace engine {

inline constexpr const char* kModuleEntrySymbol = "zelko_app_main";

// What draws into the view and takes its input: the component framework's root.
class ViewDelegate {
 public:
  virtual ~ViewDelegate() = default;
  // Paints one frame of the given size in device pixels at the given scale.
  virtual void paintFrame(cairo_t* cr, int widthPx, int heightPx, double scale) = 0;
  // GDK input (button, motion, scroll, key, crossing, focus); true when handled.
  virtual bool handleEvent(GdkEvent* event) {
    (void)event;
    return false;
  }
  // The root of the accessibility tree of what is drawn, shown to assistive technology as the view's
  // only child; null when there is none.
  virtual AtkObject* accessibleRoot() { return nullptr; }
};

// The one drawing widget of a window that hosts the application module. Frames are painted off screen when
// the module asks for one, so the module can draw its first frame while the window is still hidden; the
// widget's "first-frame" signal fires once that first frame exists, and the launcher shows the window then.
// The View lives as long as its widget.
class View {
 public:
  static View* create(const Project& project);
  static View* fromWidget(GtkWidget* widget);
  static View* fromHandle(ZkView* handle) { return reinterpret_cast<View*>(handle); }
  ZkView* handle() { return reinterpret_cast<ZkView*>(this); }

  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  GtkWidget* widget() const { return widget_; }
  const Project& project() const { return project_; }
  // The launcher's and plugins' end of the messenger, and the module's end.
  BinaryMessenger& hostMessenger() { return *messengers_.host; }
  BinaryMessenger& moduleMessenger() { return *messengers_.module; }
  PluginRegistry& pluginRegistry() { return registry_; }

  void setBackgroundColor(const GdkRGBA& colour);
  void setDelegate(ViewDelegate* delegate);
  // Produces a frame on the next frame-clock tick, or at once on a later turn while the widget is unmapped.
  void scheduleFrame();
  bool hasFirstFrame() const { return firstFrameDone_; }
  AtkObject* accessibleRoot() const { return delegate_ ? delegate_->accessibleRoot() : nullptr; }
  // The size frames are painted at, in logical pixels, and the device scale.
  int frameWidth() const;
  int frameHeight() const;
  double scale() const;

 private:
  explicit View(const Project& project);
  friend struct ViewAccess;

  void produceFrame();
  void resized();
  void draw(cairo_t* cr);
  void startModule();

  GtkWidget* widget_ = nullptr;
  Project project_;
  BinaryMessenger::Pair messengers_;
  PluginRegistry registry_;
  ViewDelegate* delegate_ = nullptr;
  GdkRGBA background_{0, 0, 0, 1};
  cairo_surface_t* frame_ = nullptr;
  bool framePending_ = false;
  guint tick_ = 0;  // the tick callback that will produce the pending frame
  bool firstFrameDone_ = false;
  bool moduleStarted_ = false;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace engine

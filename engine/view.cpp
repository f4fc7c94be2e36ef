#include "engine/view.h"

#include <dlfcn.h>
#include <gtk/gtk-a11y.h>

#include "base/log.h"
#include "base/main_loop.h"

namespace engine {

struct ViewAccess {
  static void produce(View* v) { v->produceFrame(); }
  static void draw(View* v, cairo_t* cr) { v->draw(cr); }
  static void start(View* v) { v->startModule(); }
  static void resized(View* v) { v->resized(); }
};

namespace {

constexpr const char* kViewKey = "zelko-engine-view";
guint firstFrameSignal = 0;

// The widget's accessible has the framework's accessibility root as its one child, so screen readers that
// walk down from the window reach what is drawn.
GType viewAccessibleType() {
  static GType type = [] {
    GTypeQuery query;
    g_type_query(GTK_TYPE_WIDGET_ACCESSIBLE, &query);
    GTypeInfo info{};
    info.class_size = static_cast<guint16>(query.class_size);
    info.instance_size = static_cast<guint16>(query.instance_size);
    info.class_init = [](gpointer klass, gpointer) {
      auto* atk = ATK_OBJECT_CLASS(klass);
      atk->get_n_children = [](AtkObject* object) -> gint {
        GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
        View* view = widget ? View::fromWidget(widget) : nullptr;
        return view && view->accessibleRoot() ? 1 : 0;
      };
      atk->ref_child = [](AtkObject* object, gint i) -> AtkObject* {
        GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
        View* view = widget ? View::fromWidget(widget) : nullptr;
        AtkObject* root = view ? view->accessibleRoot() : nullptr;
        return i == 0 && root ? ATK_OBJECT(g_object_ref(root)) : nullptr;
      };
      // The view is all the window holds, so it goes by the window's name unless given its own.
      atk->get_name = [](AtkObject* object) -> const gchar* {
        auto* parent = ATK_OBJECT_CLASS(g_type_class_peek(GTK_TYPE_WIDGET_ACCESSIBLE));
        if (const gchar* own = parent->get_name(object)) return own;
        GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
        GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
        return top && GTK_IS_WINDOW(top) ? atk_object_get_name(gtk_widget_get_accessible(top)) : nullptr;
      };
    };
    return g_type_register_static(GTK_TYPE_WIDGET_ACCESSIBLE, "ZkViewAccessible", &info, GTypeFlags(0));
  }();
  return type;
}

// The widget type carries the "first-frame" signal that the launcher connects to.
GType viewWidgetType() {
  static GType type = [] {
    GTypeInfo info{};
    GTypeQuery query;
    g_type_query(GTK_TYPE_DRAWING_AREA, &query);
    info.class_size = static_cast<guint16>(query.class_size);
    info.instance_size = static_cast<guint16>(query.instance_size);
    info.class_init = [](gpointer klass, gpointer) {
      gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), viewAccessibleType());
      gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), ATK_ROLE_PANEL);
      firstFrameSignal = g_signal_new("first-frame", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                                      nullptr, nullptr, G_TYPE_NONE, 0);
    };
    return g_type_register_static(GTK_TYPE_DRAWING_AREA, "ZkViewWidget", &info, GTypeFlags(0));
  }();
  return type;
}

}  // namespace

View::View(const Project& project)
    : project_(project), messengers_(BinaryMessenger::makePair()), registry_(*messengers_.host, this) {}

View* View::create(const Project& project) {
  auto* view = new View(project);
  view->widget_ = GTK_WIDGET(g_object_new(viewWidgetType(), nullptr));
  GtkWidget* w = view->widget_;
  g_object_set_data_full(G_OBJECT(w), kViewKey, view, [](gpointer p) { delete static_cast<View*>(p); });
  gtk_widget_set_can_focus(w, TRUE);
  gtk_widget_add_events(w, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                               GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                               GDK_KEY_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK |
                               GDK_FOCUS_CHANGE_MASK | GDK_TOUCH_MASK);
  g_signal_connect(w, "draw", G_CALLBACK(+[](GtkWidget* widget, cairo_t* cr, gpointer) -> gboolean {
                     ViewAccess::draw(View::fromWidget(widget), cr);
                     return TRUE;
                   }),
                   nullptr);
  g_signal_connect(w, "size-allocate", G_CALLBACK(+[](GtkWidget* widget, GdkRectangle*, gpointer) {
                     ViewAccess::resized(View::fromWidget(widget));
                   }),
                   nullptr);
  g_signal_connect_after(w, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
                           View* v = View::fromWidget(widget);
                           std::weak_ptr<char> alive = v->alive_;
                           // The module starts on a later turn, once whoever realized the view has
                           // finished setting it up (plugins, channels), as with a real engine.
                           base::post([v, alive] {
                             if (!alive.expired()) ViewAccess::start(v);
                           });
                         }),
                         nullptr);
  auto forward = +[](GtkWidget* widget, GdkEvent* event, gpointer) -> gboolean {
    View* v = View::fromWidget(widget);
    if (event->type == GDK_BUTTON_PRESS) gtk_widget_grab_focus(widget);
    return v->delegate_ && v->delegate_->handleEvent(event);
  };
  for (const char* signal : {"button-press-event", "button-release-event", "motion-notify-event",
                             "scroll-event", "key-press-event", "key-release-event", "enter-notify-event",
                             "leave-notify-event", "focus-in-event", "focus-out-event", "touch-event"}) {
    g_signal_connect(w, signal, G_CALLBACK(forward), nullptr);
  }
  return view;
}

View* View::fromWidget(GtkWidget* widget) {
  return static_cast<View*>(g_object_get_data(G_OBJECT(widget), kViewKey));
}

View::~View() {
  if (frame_) cairo_surface_destroy(frame_);
}

void View::setBackgroundColor(const GdkRGBA& colour) {
  background_ = colour;
  gtk_widget_queue_draw(widget_);
}

void View::setDelegate(ViewDelegate* delegate) {
  delegate_ = delegate;
  scheduleFrame();
}

int View::frameWidth() const {
  const int w = gtk_widget_get_allocated_width(widget_);
  if (w > 1) return w;
  // Before the window is shown nothing is allocated yet; the window's default size is what it will get.
  GtkWidget* top = gtk_widget_get_toplevel(widget_);
  int dw = -1, dh = -1;
  if (GTK_IS_WINDOW(top)) gtk_window_get_default_size(GTK_WINDOW(top), &dw, &dh);
  return dw > 0 ? dw : 1;
}

int View::frameHeight() const {
  const int h = gtk_widget_get_allocated_height(widget_);
  if (h > 1) return h;
  GtkWidget* top = gtk_widget_get_toplevel(widget_);
  int dw = -1, dh = -1;
  if (GTK_IS_WINDOW(top)) gtk_window_get_default_size(GTK_WINDOW(top), &dw, &dh);
  return dh > 0 ? dh : 1;
}

double View::scale() const {
  return gtk_widget_get_scale_factor(widget_);
}

void View::scheduleFrame() {
  if (framePending_ || !delegate_) return;
  framePending_ = true;
  std::weak_ptr<char> alive = alive_;
  if (gtk_widget_get_mapped(widget_)) {
    tick_ = gtk_widget_add_tick_callback(
        widget_,
        [](GtkWidget* widget, GdkFrameClock*, gpointer) -> gboolean {
          View* v = View::fromWidget(widget);
          v->tick_ = 0;
          ViewAccess::produce(v);
          return G_SOURCE_REMOVE;
        },
        nullptr, nullptr);
  } else {
    base::post([this, alive] {
      if (!alive.expired()) produceFrame();
    });
  }
}

void View::resized() {
  const double s = scale();
  const bool stale =
      frame_ && (cairo_image_surface_get_width(frame_) != static_cast<int>(frameWidth() * s) ||
                 cairo_image_surface_get_height(frame_) != static_cast<int>(frameHeight() * s));
  // Size changes arrive in the frame's layout phase, just before it paints: a frame of the new size made
  // now is what that paint shows, where waiting for the next tick shows the old frame beside a strip.
  if (stale && delegate_ && gtk_widget_get_mapped(widget_)) {
    produceFrame();
  } else {
    scheduleFrame();
  }
}

void View::produceFrame() {
  framePending_ = false;
  if (tick_) gtk_widget_remove_tick_callback(widget_, tick_);
  tick_ = 0;
  if (!delegate_) return;
  const double s = scale();
  const int widthPx = static_cast<int>(frameWidth() * s);
  const int heightPx = static_cast<int>(frameHeight() * s);
  if (!frame_ || cairo_image_surface_get_width(frame_) != widthPx ||
      cairo_image_surface_get_height(frame_) != heightPx) {
    if (frame_) cairo_surface_destroy(frame_);
    frame_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, widthPx, heightPx);
  }
  cairo_t* cr = cairo_create(frame_);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  delegate_->paintFrame(cr, widthPx, heightPx, s);
  cairo_destroy(cr);
  cairo_surface_flush(frame_);
  gtk_widget_queue_draw(widget_);
  if (!firstFrameDone_) {
    firstFrameDone_ = true;
    g_signal_emit(widget_, firstFrameSignal, 0);
  }
}

void View::draw(cairo_t* cr) {
  gdk_cairo_set_source_rgba(cr, &background_);
  cairo_paint(cr);
  if (!frame_) return;
  cairo_save(cr);
  const double s = scale();
  cairo_scale(cr, 1.0 / s, 1.0 / s);
  cairo_set_source_surface(cr, frame_, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

void View::startModule() {
  if (moduleStarted_) return;
  moduleStarted_ = true;
  const std::string path = project_.modulePath().string();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    base::log::error("engine", std::string("Could not load the application module: ") + dlerror());
    return;
  }
  auto entry = reinterpret_cast<ZelkoAppMain>(dlsym(module, kModuleEntrySymbol));
  if (!entry) {
    base::log::error("engine", "The application module has no entry " + std::string(kModuleEntrySymbol));
    return;
  }
  std::vector<const char*> argv;
  for (const auto& a : project_.entryArguments())
    argv.push_back(a.c_str());
  argv.push_back(nullptr);
  // The module stays loaded for the life of the process: its code runs in callbacks until the end.
  const int status = entry(handle(), static_cast<int>(argv.size() - 1), argv.data());
  if (status != 0)
    base::log::error("engine", "The application module failed to start: " + std::to_string(status));
}

}  // namespace engine

// The framework's root in a real window's engine::View, under a virtual X display.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "engine/ui/layout.h"
#include "engine/ui/tests/example_tree.h"
#include "engine/ui/editable_text.h"
#include "engine/ui/window_host.h"
#include "engine/view.h"

namespace engine::ui {
namespace {

using namespace testing;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g_getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 320, 200);
    engine::Project project;
    project.setModulePath("/nonexistent/libzelko_app.so");  // the framework is driven by the test instead
    view_ = engine::View::create(project);
    gtk_container_add(GTK_CONTAINER(window_), view_->widget());
    g_signal_connect(view_->widget(), "first-frame", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       static_cast<WindowTest*>(self)->firstFrame_ = true;
                     }),
                     this);
    host_ = std::make_unique<WindowHost>(*view_);
  }
  void TearDown() override {
    host_.reset();
    if (window_) gtk_widget_destroy(window_);
  }
  // Runs the main loop until done() or about five seconds of events, whichever is first.
  bool runUntil(const std::function<bool()>& done) {
    bool expired = false;
    guint guard = g_timeout_add(
        5000,
        +[](gpointer p) -> gboolean {
          *static_cast<bool*>(p) = true;
          return G_SOURCE_REMOVE;
        },
        &expired);
    while (!done() && !expired)
      g_main_context_iteration(nullptr, TRUE);
    if (!expired) g_source_remove(guard);
    return done();
  }
  void sendKey(guint keyval) {
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
      GdkEvent* e = gdk_event_new(type);
      e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view_->widget())));
      e->key.keyval = keyval;
      e->key.send_event = TRUE;
      e->key.time = GDK_CURRENT_TIME;
      GdkKeymapKey* keys = nullptr;
      int n = 0;
      if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval,
                                            &keys, &n) &&
          n > 0)
        e->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
      g_free(keys);
      gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
      gtk_widget_event(view_->widget(), e);
      gdk_event_free(e);
    }
  }

  GtkWidget* window_ = nullptr;
  engine::View* view_ = nullptr;
  std::unique_ptr<WindowHost> host_;
  bool firstFrame_ = false;
};

TEST_F(WindowTest, RootIsDrawnInTheViewAndTypingReachesTheField) {
  TextEditingController text;
  FocusNode node("field");
  host_->setApp(make<ColoredBox>(Color{1, 1, 1, 1},
                                 make<Padding>(EdgeInsets::all(10), make<EditableText>(text, node))));
  gtk_widget_show_all(window_);
  ASSERT_TRUE(runUntil([&] { return firstFrame_; }));
  EXPECT_GT(host_->root().frameCount(), 0);
  Element* root = host_->root().rootElement();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->size(), (Size{320, 200}));

  node.requestFocus();
  gtk_widget_grab_focus(view_->widget());
  for (guint k : {GDK_KEY_h, GDK_KEY_i})
    sendKey(k);
  ASSERT_TRUE(runUntil([&] { return text.text() == "hi"; })) << text.text();
  // A dead key composes through the input method with the next letter.
  sendKey(GDK_KEY_dead_acute);
  sendKey(GDK_KEY_e);
  EXPECT_TRUE(runUntil([&] { return text.text() == "hi\xc3\xa9"; })) << text.text();
}

// Clicks from the window reach the field with the keyboard modifiers held: shift+click extends.
TEST_F(WindowTest, ShiftClickFromTheWindowExtendsTheSelection) {
  TextEditingController text("hello world");
  FocusNode node("field");
  host_->setApp(make<ColoredBox>(Color{1, 1, 1, 1}, make<Padding>(EdgeInsets::all(10), make<EditableText>(text, node))));
  gtk_widget_show_all(window_);
  ASSERT_TRUE(runUntil([&] { return firstFrame_; }));
  Paragraph p(text.text(), TextStyle{});
  p.layout(kInfinity);
  auto click = [&](int index, guint state) {
    Rect caret = p.caretAt(index);
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
      GdkEvent* e = gdk_event_new(type);
      e->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view_->widget())));
      e->button.button = 1;
      e->button.x = 10 + caret.left;
      e->button.y = 10 + caret.center().y;
      e->button.state = state;
      e->button.time = GDK_CURRENT_TIME;
      gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
      gtk_widget_event(view_->widget(), e);
      gdk_event_free(e);
    }
  };
  click(2, 0);
  ASSERT_TRUE(runUntil([&] { return text.cursor() == 2; })) << text.cursor();
  click(8, GDK_SHIFT_MASK);
  EXPECT_TRUE(runUntil([&] { return text.base() == 2 && text.extent() == 8; })) << text.base() << " " << text.extent();
}

// A screen reader starts at the window and walks down: through the view it reaches the framework's tree.
TEST_F(WindowTest, AssistiveTechnologyReachesTheTreeFromTheWindow) {
  SemanticsProperties send;
  send.label = "Send";
  send.role = SemanticsRole::button;
  host_->setApp(make<Semantics>(send, make<SizedBox>(100.0, 20.0)));
  gtk_widget_show_all(window_);
  ASSERT_TRUE(runUntil([&] { return firstFrame_; }));
  AtkObject* view = gtk_widget_get_accessible(view_->widget());
  ASSERT_TRUE(runUntil([&] { return atk_object_get_n_accessible_children(view) == 1; }));
  std::function<bool(AtkObject*)> holdsSend = [&](AtkObject* node) {
    const char* name = atk_object_get_name(node);
    if (name && std::string(name) == "Send") return true;
    for (int i = 0; i < atk_object_get_n_accessible_children(node); ++i) {
      AtkObject* child = atk_object_ref_accessible_child(node, i);
      const bool found = child && holdsSend(child);
      if (child) g_object_unref(child);
      if (found) return true;
    }
    return false;
  };
  EXPECT_TRUE(runUntil([&] { return holdsSend(view); }));
}

// A window that grows shows the app over its new area in the very paint that follows, with no strip of
// the view's bare background beside the old frame.
TEST_F(WindowTest, GrowingTheWindowShowsTheAppInTheNewAreaAtOnce) {
  host_->setApp(make<ColoredBox>(Color{0, 1, 0, 1}, nullptr));
  gtk_widget_show_all(window_);
  ASSERT_TRUE(runUntil([&] { return firstFrame_; }));
  ASSERT_TRUE(runUntil([&] { return gtk_widget_get_allocated_width(view_->widget()) == 320; }));
  gtk_window_resize(GTK_WINDOW(window_), 420, 260);
  // Stop at the first turn that allocates the new size: the paint of that frame cycle has run, the next
  // tick not yet.
  ASSERT_TRUE(runUntil([&] {
    return gtk_widget_get_allocated_width(view_->widget()) == 420 &&
           gtk_widget_get_allocated_height(view_->widget()) == 260;
  }));
  cairo_surface_t* shot = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 420, 260);
  cairo_t* cr = cairo_create(shot);
  gtk_widget_draw(view_->widget(), cr);
  cairo_destroy(cr);
  cairo_surface_flush(shot);
  const unsigned char* data = cairo_image_surface_get_data(shot);
  const int stride = cairo_image_surface_get_stride(shot);
  auto green = [&](int x, int y) { return data[y * stride + x * 4 + 1]; };  // ARGB32, little-endian
  EXPECT_EQ(green(10, 10), 255);
  EXPECT_EQ(green(400, 100), 255) << "the new strip on the right";
  EXPECT_EQ(green(100, 250), 255) << "the new strip at the bottom";
  cairo_surface_destroy(shot);
}

}  // namespace
}  // namespace engine::ui

#include "engine/ui/window_host.h"

#include <cstring>

#include "engine/ui/drop_region.h"
#include "engine/ui/text.h"
#include "engine/ui/text_components.h"

namespace engine::ui {
namespace {

int buttonBit(guint button) {
  switch (button) {
    case 1:
      return kPrimaryButton;
    case 2:
      return kMiddleButton;
    case 3:
      return kSecondaryButton;
    default:
      return 0;
  }
}

int modifiersOf(guint state) {
  int m = 0;
  if (state & GDK_SHIFT_MASK) m |= kShift;
  if (state & GDK_CONTROL_MASK) m |= kControl;
  if (state & GDK_MOD1_MASK) m |= kAlt;
  if (state & (GDK_META_MASK | GDK_SUPER_MASK)) m |= kMeta;
  return m;
}

const char* cursorName(Cursor c) {
  switch (c) {
    case Cursor::basic:
      return "default";
    case Cursor::click:
      return "pointer";
    case Cursor::text:
      return "text";
    case Cursor::grab:
      return "grab";
    case Cursor::grabbing:
      return "grabbing";
    case Cursor::resizeColumn:
      return "col-resize";
    case Cursor::resizeRow:
      return "row-resize";
    case Cursor::forbidden:
      return "not-allowed";
    case Cursor::none:
      return "none";
  }
  return "default";
}

}  // namespace

WindowHost::WindowHost(engine::View& view) : view_(view), widget_(view.widget()) {
  root_ = std::make_unique<UiRoot>(*this, clock_);
  root_->scheduler().onTimerStarted = [this] { armTimer(); };
  atk_ = std::make_unique<AtkBridge>(
      [this](int id, SemanticsAction a) { return root_->semantics().perform(id, a); },
      [this]() -> Offset {
        int x = 0, y = 0;
        if (GdkWindow* w = gtk_widget_get_window(widget_)) gdk_window_get_origin(w, &x, &y);
        return {double(x), double(y)};
      });
  atk_->setParent(gtk_widget_get_accessible(widget_));

  im_ = gtk_im_multicontext_new();
  g_signal_connect(im_, "commit", G_CALLBACK(+[](GtkIMContext*, const char* text, gpointer self) {
                     auto* h = static_cast<WindowHost*>(self);
                     if (h->textClient_) h->textClient_->commitText(text);
                   }),
                   this);
  g_signal_connect(im_, "preedit-changed", G_CALLBACK(+[](GtkIMContext* im, gpointer self) {
                     auto* h = static_cast<WindowHost*>(self);
                     char* text = nullptr;
                     int cursor = 0;
                     gtk_im_context_get_preedit_string(im, &text, nullptr, &cursor);
                     if (h->textClient_) h->textClient_->setPreedit(text ? text : "", cursor);
                     g_free(text);
                   }),
                   this);
  g_signal_connect(im_, "retrieve-surrounding", G_CALLBACK(+[](GtkIMContext* im, gpointer self) -> gboolean {
                     auto* h = static_cast<WindowHost*>(self);
                     if (!h->textClient_) return FALSE;
                     int cursor = 0;
                     std::string text = h->textClient_->surroundingText(cursor);
                     gtk_im_context_set_surrounding(im, text.c_str(), static_cast<int>(text.size()), cursor);
                     return TRUE;
                   }),
                   this);
  g_signal_connect(im_, "delete-surrounding",
                   G_CALLBACK(+[](GtkIMContext*, int offset, int n, gpointer self) -> gboolean {
                     auto* h = static_cast<WindowHost*>(self);
                     if (!h->textClient_) return FALSE;
                     h->textClient_->deleteSurrounding(offset, n);
                     return TRUE;
                   }),
                   this);

  widgetHandlers_.push_back(g_signal_connect(
      widget_, "realize", G_CALLBACK(+[](GtkWidget* w, gpointer self) {
        gtk_im_context_set_client_window(static_cast<WindowHost*>(self)->im_, gtk_widget_get_window(w));
      }),
      this));
  if (gtk_widget_get_realized(widget_)) gtk_im_context_set_client_window(im_, gtk_widget_get_window(widget_));
  widgetHandlers_.push_back(g_signal_connect(widget_, "map", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                                               auto* h = static_cast<WindowHost*>(self);
                                               h->root_->setLifecycle(h->focused_ ? AppLifecycle::resumed
                                                                                  : AppLifecycle::inactive);
                                             }),
                                             this));
  widgetHandlers_.push_back(g_signal_connect(widget_, "unmap", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                                               static_cast<WindowHost*>(self)->root_->setLifecycle(
                                                   AppLifecycle::hidden);
                                             }),
                                             this));

  // Files dropped from the desktop.
  static GtkTargetEntry uriTarget{const_cast<char*>("text/uri-list"), 0, 0};
  gtk_drag_dest_set(widget_, GTK_DEST_DEFAULT_ALL, &uriTarget, 1, GDK_ACTION_COPY);
  widgetHandlers_.push_back(g_signal_connect(
      widget_, "drag-motion",
      G_CALLBACK(+[](GtkWidget*, GdkDragContext*, int x, int y, guint, gpointer self) -> gboolean {
        static_cast<WindowHost*>(self)->root_->drops().over({double(x), double(y)});
        return FALSE;
      }),
      this));
  widgetHandlers_.push_back(g_signal_connect(
      widget_, "drag-leave", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, guint, gpointer self) {
        static_cast<WindowHost*>(self)->root_->drops().leave();
      }),
      this));
  widgetHandlers_.push_back(
      g_signal_connect(widget_, "drag-data-received",
                       G_CALLBACK(+[](GtkWidget*, GdkDragContext*, int x, int y, GtkSelectionData* data,
                                      guint, guint, gpointer self) {
                         std::vector<std::string> paths;
                         if (gchar** uris = gtk_selection_data_get_uris(data)) {
                           for (gchar** u = uris; *u; ++u) {
                             // Only local files: other URIs (web links) are not files to open.
                             if (gchar* path = g_filename_from_uri(*u, nullptr, nullptr)) {
                               paths.emplace_back(path);
                               g_free(path);
                             }
                           }
                           g_strfreev(uris);
                         }
                         if (!paths.empty())
                           static_cast<WindowHost*>(self)->root_->drops().drop({double(x), double(y)}, paths);
                       }),
                       this));

  GtkSettings* settings = gtk_settings_get_default();
  for (const char* name : {"notify::gtk-application-prefer-dark-theme", "notify::gtk-theme-name",
                           "notify::gtk-enable-animations", "notify::gtk-xft-dpi"})
    settingsHandlers_.push_back(g_signal_connect(settings, name,
                                                 G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                                                   static_cast<WindowHost*>(self)->readDesktopSettings();
                                                 }),
                                                 this));
  settingsHandlers_.push_back(g_signal_connect(
      settings, "notify::gtk-fontconfig-timestamp",
      G_CALLBACK(+[](GObject*, GParamSpec*, gpointer) { Fonts::notifyChanged(); }), nullptr));
  readDesktopSettings();
  view_.setDelegate(this);
}

WindowHost::~WindowHost() {
  view_.setDelegate(nullptr);
  if (timerSource_) g_source_remove(timerSource_);
  for (gulong id : widgetHandlers_)
    g_signal_handler_disconnect(widget_, id);
  GtkSettings* settings = gtk_settings_get_default();
  for (gulong id : settingsHandlers_)
    g_signal_handler_disconnect(settings, id);
  root_.reset();
  atk_.reset();
  gtk_im_context_set_client_window(im_, nullptr);
  g_object_unref(im_);
}

void WindowHost::readDesktopSettings() {
  GtkSettings* settings = gtk_settings_get_default();
  gboolean preferDark = FALSE, animations = TRUE;
  gchar* theme = nullptr;
  gint dpi = -1;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &preferDark, "gtk-enable-animations",
               &animations, "gtk-theme-name", &theme, "gtk-xft-dpi", &dpi, nullptr);
  gchar* lower = theme ? g_ascii_strdown(theme, -1) : nullptr;
  bool darkTheme = lower && g_str_has_suffix(lower, "-dark");
  g_free(lower);
  g_free(theme);
  MediaData m = root_->media();
  m.brightness = preferDark || darkTheme ? Brightness::dark : Brightness::light;
  m.reduceMotion = !animations;
  // The desktop's text scaling: its font resolution against the usual 96 dots per inch.
  m.textScale = dpi > 0 ? dpi / 1024.0 / 96.0 : 1;
  root_->setMedia(m);
}

void WindowHost::paintFrame(cairo_t* cr, int widthPx, int heightPx, double scale) {
  MediaData m = root_->media();
  m.devicePixelRatio = scale > 0 ? scale : 1;
  m.size = {widthPx / m.devicePixelRatio, heightPx / m.devicePixelRatio};
  root_->setMedia(m);
  GdkFrameClock* fc = gtk_widget_get_frame_clock(widget_);
  clock_.frameTime_ = fc ? gdk_frame_clock_get_frame_time(fc) : g_get_monotonic_time();
  root_->scheduler().fireDueTimers();
  root_->drawFrame(cr);
  clock_.frameTime_ = -1;
  armTimer();
}

void WindowHost::scheduleFrame() {
  view_.scheduleFrame();
}

void WindowHost::semanticsChanged() {
  atk_->update(root_->semantics().root());
}

AtkObject* WindowHost::accessibleRoot() {
  return atk_ ? atk_->root() : nullptr;
}

void WindowHost::armTimer() {
  if (timerSource_) g_source_remove(timerSource_);
  timerSource_ = 0;
  Micros next = root_->scheduler().nextTimerAt();
  if (next < 0) return;
  Micros wait = std::max<Micros>(0, next - clock_.now());
  timerSource_ = g_timeout_add(
      static_cast<guint>((wait + 999) / 1000),
      +[](gpointer self) -> gboolean {
        auto* h = static_cast<WindowHost*>(self);
        h->timerSource_ = 0;
        h->root_->scheduler().fireDueTimers();
        h->armTimer();
        return G_SOURCE_REMOVE;
      },
      this);
}

void WindowHost::dispatchPointer(PointerType type, PointerKind kind, int pointer, int buttons, double x,
                                 double y, int modifiers) {
  PointerEvent e;
  e.type = type;
  e.kind = kind;
  e.pointer = pointer;
  e.buttons = buttons;
  e.position = {x, y};
  e.modifiers = modifiers;
  root_->dispatchPointer(e);
}

bool WindowHost::handleEvent(GdkEvent* event) {
  switch (event->type) {
    case GDK_BUTTON_PRESS: {
      auto& b = event->button;
      if (b.button == 8) return root_->backAction();
      int bit = buttonBit(b.button);
      if (!bit) return false;
      buttons_ |= bit;
      dispatchPointer(PointerType::down, PointerKind::mouse, 0, bit, b.x, b.y, modifiersOf(b.state));
      return true;
    }
    case GDK_BUTTON_RELEASE: {
      auto& b = event->button;
      int bit = buttonBit(b.button);
      if (!bit) return false;
      buttons_ &= ~bit;
      dispatchPointer(PointerType::up, PointerKind::mouse, 0, bit, b.x, b.y);
      return true;
    }
    case GDK_MOTION_NOTIFY: {
      auto& m = event->motion;
      dispatchPointer(buttons_ ? PointerType::move : PointerType::hover, PointerKind::mouse, 0, buttons_, m.x,
                      m.y);
      return true;
    }
    case GDK_SCROLL: {
      auto& s = event->scroll;
      // Smooth deltas are in steps of a wheel notch; a notch scrolls about three lines.
      constexpr double kStep = 50;
      double dx = 0, dy = 0;
      switch (s.direction) {
        case GDK_SCROLL_UP:
          dy = -kStep;
          break;
        case GDK_SCROLL_DOWN:
          dy = kStep;
          break;
        case GDK_SCROLL_LEFT:
          dx = -kStep;
          break;
        case GDK_SCROLL_RIGHT:
          dx = kStep;
          break;
        case GDK_SCROLL_SMOOTH:
          dx = s.delta_x * kStep;
          dy = s.delta_y * kStep;
          break;
      }
      PointerEvent e;
      e.type = PointerType::scroll;
      e.position = {s.x, s.y};
      e.scrollDelta = {dx, dy};
      root_->dispatchPointer(e);
      return true;
    }
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL: {
      auto& t = event->touch;
      int id = 1 + static_cast<int>(GPOINTER_TO_UINT(t.sequence) & 0x7fffffff);
      PointerType type = event->type == GDK_TOUCH_BEGIN    ? PointerType::down
                         : event->type == GDK_TOUCH_UPDATE ? PointerType::move
                         : event->type == GDK_TOUCH_END    ? PointerType::up
                                                           : PointerType::cancel;
      dispatchPointer(type, PointerKind::touch, id, kPrimaryButton, t.x, t.y);
      return true;
    }
    case GDK_LEAVE_NOTIFY:
      dispatchPointer(PointerType::exit, PointerKind::mouse, 0, 0, event->crossing.x, event->crossing.y);
      return false;
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE: {
      auto& k = event->key;
      // The input method sees keys first while a text field has focus; what it keeps is composition.
      if (textClient_ && gtk_im_context_filter_keypress(im_, &k)) return true;
      bool down = event->type == GDK_KEY_PRESS;
      std::string text;
      if (gunichar c = gdk_keyval_to_unicode(k.keyval);
          c && !(k.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) {
        char buf[8] = {};
        g_unichar_to_utf8(c, buf);
        text = buf;
      }
      return root_->dispatchKey(k.keyval, down, modifiersOf(k.state), text);
    }
    case GDK_FOCUS_CHANGE:
      focused_ = event->focus_change.in;
      if (focused_ && textClient_) gtk_im_context_focus_in(im_);
      if (!focused_) gtk_im_context_focus_out(im_);
      root_->setLifecycle(focused_ ? AppLifecycle::resumed : AppLifecycle::inactive);
      return false;
    default:
      return false;
  }
}

void WindowHost::setCursor(Cursor cursor) {
  GdkWindow* window = gtk_widget_get_window(widget_);
  if (!window) return;
  GdkCursor* c = gdk_cursor_new_from_name(gdk_window_get_display(window), cursorName(cursor));
  gdk_window_set_cursor(window, c);
  if (c) g_object_unref(c);
}

void WindowHost::setClipboardText(const std::string& text) {
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(),
                         static_cast<int>(text.size()));
}

void WindowHost::readClipboardText(std::function<void(std::optional<std::string>)> done) {
  auto* cb = new std::function<void(std::optional<std::string>)>(std::move(done));
  gtk_clipboard_request_text(
      gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
      +[](GtkClipboard*, const char* text, gpointer data) {
        auto* fn = static_cast<std::function<void(std::optional<std::string>)>*>(data);
        (*fn)(text ? std::optional<std::string>(text) : std::nullopt);
        delete fn;
      },
      cb);
}

namespace {

// The field's wishes in the input method's terms: on-screen keyboards and input methods read these.
void applyInputConfig(GtkIMContext* im, const TextInputConfig& config) {
  GtkInputPurpose purpose = GTK_INPUT_PURPOSE_FREE_FORM;
  switch (config.purpose) {
    case TextInputPurpose::freeForm:
      purpose = GTK_INPUT_PURPOSE_FREE_FORM;
      break;
    case TextInputPurpose::number:
      purpose = GTK_INPUT_PURPOSE_NUMBER;
      break;
    case TextInputPurpose::phone:
      purpose = GTK_INPUT_PURPOSE_PHONE;
      break;
    case TextInputPurpose::url:
      purpose = GTK_INPUT_PURPOSE_URL;
      break;
    case TextInputPurpose::email:
      purpose = GTK_INPUT_PURPOSE_EMAIL;
      break;
    case TextInputPurpose::name:
      purpose = GTK_INPUT_PURPOSE_NAME;
      break;
    case TextInputPurpose::password:
    case TextInputPurpose::visiblePassword:
      purpose = GTK_INPUT_PURPOSE_PASSWORD;
      break;
  }
  if (config.obscured) purpose = GTK_INPUT_PURPOSE_PASSWORD;
  int hints = GTK_INPUT_HINT_NONE;
  if (config.spellCheck)
    hints |= *config.spellCheck ? GTK_INPUT_HINT_SPELLCHECK : GTK_INPUT_HINT_NO_SPELLCHECK;
  if (config.suggestions && config.autocorrect) hints |= GTK_INPUT_HINT_WORD_COMPLETION;
  switch (config.capitalization) {
    case TextCapitalization::none:
      break;
    case TextCapitalization::characters:
      hints |= GTK_INPUT_HINT_UPPERCASE_CHARS;
      break;
    case TextCapitalization::words:
      hints |= GTK_INPUT_HINT_UPPERCASE_WORDS;
      break;
    case TextCapitalization::sentences:
      hints |= GTK_INPUT_HINT_UPPERCASE_SENTENCES;
      break;
  }
  g_object_set(im, "input-purpose", purpose, "input-hints", static_cast<GtkInputHints>(hints), nullptr);
}

}  // namespace

void WindowHost::setTextInputClient(TextInputClient* client) {
  if (client == textClient_) return;
  if (textClient_) gtk_im_context_focus_out(im_);
  gtk_im_context_reset(im_);
  textClient_ = client;
  if (client) {
    applyInputConfig(im_, client->inputConfig());
    gtk_im_context_focus_in(im_);
  }
}

void WindowHost::setTextInputCaret(const Rect& rect) {
  GdkRectangle r{static_cast<int>(rect.left), static_cast<int>(rect.top),
                 std::max(1, static_cast<int>(rect.width)), static_cast<int>(rect.height)};
  gtk_im_context_set_cursor_location(im_, &r);
}

}  // namespace engine::ui

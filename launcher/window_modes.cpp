#include "launcher/window_modes.h"

#include "engine/method_channel.h"

namespace {

struct Modes {
  GtkWindow* window;
  int normalWidth, normalHeight;
  engine::MethodChannel* channel;
};

Modes* g_modes = nullptr;

void resize(bool compact) {
  if (compact)
    gtk_window_resize(g_modes->window, kCompactWidth, kCompactHeight);
  else
    gtk_window_resize(g_modes->window, g_modes->normalWidth, g_modes->normalHeight);
}

}  // namespace

void window_modes_attach(engine::View* view, GtkWindow* window, int normalWidth, int normalHeight) {
  if (g_modes != nullptr) return;
  g_modes = new Modes{window, normalWidth, normalHeight,
                      new engine::MethodChannel(view->hostMessenger(), kWindowChannel)};
  g_modes->channel->setMethodCallHandler(
      [](const engine::MethodCall& call, engine::MethodChannel::Respond respond) {
        const bool flag = call.arguments.is<bool>() && call.arguments.as<bool>();
        if (call.method == "compact") {
          resize(flag);
          respond(engine::MethodResult::success());
        } else if (call.method == "splash") {
          if (!flag) resize(false);
          respond(engine::MethodResult::success());
        } else {
          respond(engine::MethodResult{});
        }
      });
}

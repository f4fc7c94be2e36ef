// A stand-in application module for the launcher's window tests: it does what the real module does at
// start (draw a frame, take and open links) and writes what it sees, a line at a time, to the file named
// by ZELKO_TEST_REPORT.

#include <cstdio>
#include <memory>
#include <string>

#include "app/desktop/launcher_links.h"
#include "engine/view.h"

namespace {

void report(const std::string& line) {
  const char* path = g_getenv("ZELKO_TEST_REPORT");
  if (path == nullptr) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

class Fill : public engine::ViewDelegate {
 public:
  void paintFrame(cairo_t* cr, int, int, double) override {
    cairo_set_source_rgb(cr, 0.2, 0.4, 0.6);
    cairo_paint(cr);
  }
};

struct Module {
  Fill fill;
  std::unique_ptr<app::LauncherLinks> links;
};

}  // namespace

extern "C" int zelko_app_main(ZkView* handle, int argc, const char* const* argv) {
  engine::View* view = engine::View::fromHandle(handle);
  static Module* module = new Module;
  GtkWidget* top = gtk_widget_get_toplevel(view->widget());
  report(std::string("entry visible=") + (gtk_widget_get_visible(top) ? "1" : "0"));
  std::string args = "args";
  for (int i = 0; i < argc; ++i)
    args += std::string(" ") + argv[i];
  report(args);
  auto onMap = +[](GtkWidget* window, GdkEvent*, gpointer data) -> gboolean {
    auto* v = static_cast<engine::View*>(data);
    int w = 0;
    int h = 0;
    gtk_window_get_size(GTK_WINDOW(window), &w, &h);
    const char* title = gtk_window_get_title(GTK_WINDOW(window));
    report(std::string("shown title=") + (title ? title : "") + " size=" + std::to_string(w) + "x" +
           std::to_string(h) + " decorated=" + (gtk_window_get_decorated(GTK_WINDOW(window)) ? "1" : "0") +
           " firstframe=" + (v->hasFirstFrame() ? "1" : "0"));
    return FALSE;
  };
  g_signal_connect(top, "map-event", G_CALLBACK(onMap), view);
  view->setDelegate(&module->fill);
  module->links = std::make_unique<app::LauncherLinks>(view->moduleMessenger());
  module->links->setOpener([](const std::string& link) { report("link " + link); });
  module->links->start();
  return 0;
}

// The application module's entry: the engine calls it once the view exists.

#include <pango/pangocairo.h>

#include <memory>

#include "app/desktop/launcher_links.h"
#include "engine/view.h"

namespace {

// Until the screens exist, the first frame is the plain name of the app on the window's background.
class PlainFrame : public engine::ViewDelegate {
 public:
  void paintFrame(cairo_t* cr, int widthPx, int heightPx, double scale) override {
    cairo_set_source_rgb(cr, 0.06, 0.07, 0.08);
    cairo_paint(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans 28");
    pango_font_description_set_absolute_size(font, 28 * scale * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "Corvel", -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    cairo_set_source_rgb(cr, 0.92, 0.93, 0.95);
    cairo_move_to(cr, (widthPx - w) / 2.0, (heightPx - h) / 2.0);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
  }
};

struct Module {
  PlainFrame frame;
  std::unique_ptr<app::LauncherLinks> links;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int zelko_app_main(ZkView* handle, int,
                                                                     const char* const*) {
  engine::View* view = engine::View::fromHandle(handle);
  // The module lives as long as the process.
  static Module* module = new Module;
  view->setDelegate(&module->frame);
  module->links = std::make_unique<app::LauncherLinks>(view->moduleMessenger());
  module->links->start();
  return 0;
}

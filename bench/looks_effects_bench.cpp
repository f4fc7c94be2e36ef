// Frame cost of each screen effect's CPU painter at 1280x720: the painter alone into an image surface, as the
// effect layer's repaint layer draws it. Each benchmark sweeps the run's progress so that busy and quiet
// moments both count; a frame budget of 16.7 ms leaves room for the page below only well under it.

#include <benchmark/benchmark.h>

#include "app/looks/effect_painter.h"

namespace {

using namespace looks;

void EffectFrame(benchmark::State& state) {
  auto effect = static_cast<ScreenEffect>(state.range(0));
  engine::ui::TextStyle style;
  style.size = 26;
  EffectPainter painter(effect, 12345, style, "Happy birthday, see you soon", nullptr);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 720);
  int frame = 0;
  for (auto _ : state) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    engine::ui::Canvas canvas(cr);
    double t = 0.05 + 0.8 * ((frame++ % 40) / 40.0);
    painter.paint(canvas, {1280, 720}, t);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
  }
  cairo_surface_destroy(surface);
  state.SetLabel(effectName(effect));
}

BENCHMARK(EffectFrame)->DenseRange(0, kScreenEffectCount - 1)->Unit(benchmark::kMillisecond);

}  // namespace

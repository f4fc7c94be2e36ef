// Build, layout and paint of the component gallery (light and dark side by side, 920 x 470).
#include <benchmark/benchmark.h>

#include "engine/ui/backdrop_memo.h"
#include "engine/ui/blurred_mask_cache.h"
#include "vendrel/src/components/pango_face_measurer.h"
#include "vendrel/src/components/tests/gallery.h"

namespace {

using namespace vendrel;
using namespace vendrel::testing;

// A fresh tree each time: every element built, laid out and painted, token sets resolved from scratch, and
// no shadow or backdrop kept from the frame before.
void BM_GalleryFirstFrame(benchmark::State& state) {
  installPangoFaceMeasurer();
  for (auto _ : state) {
    ui::BlurredMaskCache::ofThisThread().clear();
    ui::BackdropMemo::ofThisThread().clear();
    ui::Harness h(kGallerySize, 1);
    h.pump(gallery());
    benchmark::DoNotOptimize(h.surface());
  }
}
BENCHMARK(BM_GalleryFirstFrame)->Unit(benchmark::kMillisecond);

// A new component tree over the live elements: rebuild, layout and paint, token sets kept.
void BM_GalleryRebuildFrame(benchmark::State& state) {
  installPangoFaceMeasurer();
  ui::Harness h(kGallerySize, 1);
  h.pump(gallery());
  for (auto _ : state) {
    h.pump(gallery());
    benchmark::DoNotOptimize(h.surface());
  }
}
BENCHMARK(BM_GalleryRebuildFrame)->Unit(benchmark::kMillisecond);

// Nothing changed: the frame only paints.
void BM_GalleryPaintOnly(benchmark::State& state) {
  installPangoFaceMeasurer();
  ui::Harness h(kGallerySize, 1);
  h.pump(gallery());
  for (auto _ : state) {
    h.pump();
    benchmark::DoNotOptimize(h.surface());
  }
}
BENCHMARK(BM_GalleryPaintOnly)->Unit(benchmark::kMillisecond);

}  // namespace

// Build, layout and paint of the component gallery (light and dark side by side, 920 x 470).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "vendrel/src/components/pango_face_measurer.h"
#include "vendrel/src/logic/command_ranking.h"
#include "vendrel/src/components/tests/gallery.h"

namespace {

using namespace vendrel;
using namespace vendrel::testing;

// A fresh tree each time: every element built, laid out and painted, token sets resolved from scratch.
void BM_GalleryFirstFrame(benchmark::State& state) {
  installPangoFaceMeasurer();
  for (auto _ : state) {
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

// The quick switcher's load: 5,000 conversations and places with people's addresses as keywords,
// ranked once per keystroke of a typed name.
std::vector<CommandDescriptor> paletteCommands() {
  static const char* first[] = {"Ada", "Bruno", "Chiara", "Dmitri", "Elif", "Farah", "Gustav", "Hana", "Ilse", "Jonas"};
  static const char* last[] = {"Lovelace", "Okafor", "Rossi", "Petrov", "Yilmaz", "Haddad", "Berg", "Sato", "Kraus", "Meyer"};
  std::vector<CommandDescriptor> out;
  for (int i = 0; i < 5000; ++i) {
    CommandDescriptor c;
    c.id = "c:" + std::to_string(i);
    c.title = std::string(first[i % 10]) + " " + last[(i / 10) % 10] + " " + std::to_string(i);
    c.group = i < 4992 ? "Conversations" : "Go to";
    c.keywords = std::string(first[(i / 100) % 10]) + "@example.org +4930" + std::to_string(1000000 + i);
    if (i % 7 == 0) c.hint = "Unread";
    out.push_back(std::move(c));
  }
  return out;
}

void BM_CommandRankingPerKeystroke(benchmark::State& state) {
  std::vector<CommandDescriptor> commands = paletteCommands();
  const std::vector<std::string> typed{"h", "ha", "han", "hana", "hana b", "hana be"};
  std::string query = typed[static_cast<size_t>(state.range(0))];
  for (auto _ : state) {
    auto matches = matchCommands(commands, query);
    auto groups = groupCommands(matches);
    benchmark::DoNotOptimize(groups);
  }
  state.SetLabel("query \"" + query + "\" over 5000 commands");
}
BENCHMARK(BM_CommandRankingPerKeystroke)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace

// Frame costs of the component framework, headless: build + layout + paint into a 1280x720 image.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/lazy_list.h"
#include "engine/ui/text_components.h"

namespace {

using namespace engine::ui;

template <typename T, typename... A>
std::shared_ptr<T> make(A&&... a) {
  return std::make_shared<T>(std::forward<A>(a)...);
}

Child row(int i) {
  TextStyle name;
  name.size = 15;
  name.weight = 600;
  TextStyle preview;
  preview.size = 13;
  preview.color = Color::rgb(0x666666);
  Paragraph::Options oneLine;
  oneLine.maxLines = 1;
  oneLine.ellipsis = true;
  auto title = make<Text>("Conversation " + std::to_string(i), name);
  auto body = make<Text>("The last message of this conversation, long enough to be cut at the end of the row", preview);
  body->options = oneLine;
  auto avatar = make<DecoratedBox>(BoxDecoration{Brush{Color::rgb(0x3366cc)}, Radius::all(20), std::nullopt, 0, {}});
  auto texts = make<Column>(Children{title, body});
  texts->crossAxisAlignment = CrossAxisAlignment::start;
  texts->mainAxisSize = MainAxisSize::min;
  auto line = make<Row>(Children{make<SizedBox>(40.0, 40.0, avatar), make<SizedBox>(12.0, 0.0), make<Expanded>(texts)});
  return keyed(Key(std::to_string(i)), make<Padding>(EdgeInsets::symmetric(16, 8 + (i % 3)), line));
}

void LazyListScrollOneScreen(benchmark::State& state) {
  ListController controller;
  Harness h({1280, 720});
  h.pump(make<ColoredBox>(Color{1, 1, 1, 1}, make<LazyList>(controller, std::vector<Sliver>{Sliver::list(10000, row)})));
  for (auto _ : state) {
    controller.scrollBy(720);
    if (controller.lastVisible() >= 9990) controller.jumpTo(0);
    h.pump();
  }
  state.counters["rows_built"] = controller.builtCount();
}
BENCHMARK(LazyListScrollOneScreen)->Unit(benchmark::kMillisecond);

// Twelve shadowed cards on a gradient under a full-window frosted panel; `shift` moves the first card, so a
// changing shift changes what lies beneath the glass.
Child backdropScene(double shift) {
  LinearGradient g{{0, 0}, {1280, 720}, {{0, Color::rgb(0x2244aa)}, {1, Color::rgb(0xdd6633)}}};
  Children cards;
  for (int i = 0; i < 12; ++i) {
    auto card = make<Positioned>(make<DecoratedBox>(BoxDecoration{Brush{Color::rgb(0xffffff, 0.8)}, Radius::all(12), Color::rgb(0), 1,
                                                                  {BoxShadow{Color{0, 0, 0, 0.3}, {0, 4}, 16, 0}}},
                                                    make<Padding>(EdgeInsets::all(12), make<Text>("Card " + std::to_string(i)))));
    card->left = 40.0 + (i % 4) * 300 + (i == 0 ? shift : 0);
    card->top = 40.0 + (i / 4) * 220;
    card->width = 260.0;
    card->height = 180.0;
    cards.push_back(card);
  }
  auto glass = make<BackdropFilter>(20, make<Center>(make<Text>("Frosted")));
  glass->matrix = saturateMatrix(1.8);
  glass->radius = Radius::all(24);
  auto panel = make<Positioned>(glass);
  panel->left = 0.0;
  panel->top = 0.0;
  panel->right = 0.0;
  panel->bottom = 0.0;
  cards.push_back(panel);
  return make<DecoratedBox>(BoxDecoration{Brush{g}, Radius{}, std::nullopt, 0, {}}, make<Stack>(cards));
}

// The whole window laid out and painted again with nothing changed: shadows, background and backdrop are
// found where they were kept.
void FullFrameWithBackdropBlur(benchmark::State& state) {
  Harness h({1280, 720});
  h.pump(backdropScene(0));
  for (auto _ : state) {
    h.root().relayoutAll();
    h.pump();
  }
}
BENCHMARK(FullFrameWithBackdropBlur)->Unit(benchmark::kMillisecond);

// A card under the glass moves every frame: the backdrop is blurred anew each time.
void FullFrameWithBackdropBlurOverMovingContent(benchmark::State& state) {
  Harness h({1280, 720});
  int frame = 0;
  for (auto _ : state) h.pump(backdropScene(++frame % 40));
}
BENCHMARK(FullFrameWithBackdropBlurOverMovingContent)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

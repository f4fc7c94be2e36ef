// Markup reading of a long message: the thread parses every shown text again when it changes, the composer
// on every keystroke.
#include <benchmark/benchmark.h>

#include <string>

#include "app/doviridaz/message/message_format.h"
#include "app/doviridaz/message/message_link.h"

namespace {

std::u16string message4k() {
  const std::u16string line =
      u"**Bold** and *italic* with ~~strike~~, ||a spoiler|| and `code`; see https://example.org/a_b. ";
  const std::u16string list = u"- an item with _emphasis_\n> a quoted line\n";
  std::u16string text;
  while (text.size() < 2048) {  // 2048 UTF-16 units are 4 KiB
    text += line;
    text += list;
  }
  text.resize(2048);
  return text;
}

void markupParse4k(benchmark::State& state) {
  const auto text = message4k();
  std::vector<doviridaz::TextRange> links;
  for (const auto& link : doviridaz::MessageLink::find(text)) {
    links.push_back({link.start, link.end});
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(doviridaz::MessageFormat::parse(text, {}, links));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size() * 2));
}
BENCHMARK(markupParse4k);

void linksAndParse4k(benchmark::State& state) {
  const auto text = message4k();
  for (auto _ : state) {
    benchmark::DoNotOptimize(doviridaz::MessageFormat::plain(text));
  }
}
BENCHMARK(linksAndParse4k);

// Hostile texts at the longest parsed length: openers that never close make every closer search run on.
void markupParseWorst(benchmark::State& state) {
  static const std::u16string_view kSeeds[] = {u"*a", u"_a ", u"||a", u"[a](", u"`a", u"~~a", u"**a *"};
  const auto seed = kSeeds[state.range(0)];
  std::u16string text;
  while (text.size() + seed.size() <= 20000) {
    text += seed;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(doviridaz::MessageFormat::parse(text));
  }
  state.SetLabel(std::string(seed.begin(), seed.end()));
}
BENCHMARK(markupParseWorst)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

}  // namespace

// The composer's draft restyled on every keystroke: a 4 KiB draft with markup, mentions and a link.
#include <benchmark/benchmark.h>

#include "app/doviridaz/ui/composer/markdown_controller.h"

namespace {

std::string draft() {
  std::string text;
  while (text.size() < 4096)
    text += "Some **bold** and *italic* words, `code`, ||hidden|| @ann see www.example.org\n";
  return text.substr(0, 4096);
}

void BM_RestyleDraftPerKeystroke(benchmark::State& state) {
  engine::ui::TextEditingController editing(draft());
  doviridaz::MarkdownController controller(editing);
  doviridaz::SpanStyle look;
  look.weight = 600;
  controller.mentionStyle = look;
  controller.mentions = [] { return std::vector<doviridaz::Mention>{{43, 4, "u1"}}; };
  engine::ui::TextStyle style;
  for (auto _ : state) {
    editing.replaceSelection("x");
    benchmark::DoNotOptimize(controller.buildTextSpan(style, true));
  }
}
BENCHMARK(BM_RestyleDraftPerKeystroke);

}  // namespace

#include "app/doviridaz/ui/composer/emoji_sections.h"

namespace {

// The picker's first open (the categories in a tone) and one keystroke of a search, on the real table.
std::shared_ptr<const doviridaz::EmojiData> realTable() {
  return doviridaz::EmojiData::load(std::filesystem::path(ZELKO_BINARY_DIR) / "bin");
}

void BM_EmojiPickerOpen(benchmark::State& state) {
  const auto table = realTable();
  for (auto _ : state)
    benchmark::DoNotOptimize(doviridaz::emojiSections(table.get(), "", {u"\U0001F600"}, 2));
}
BENCHMARK(BM_EmojiPickerOpen);

void BM_EmojiPickerSearchPerKeystroke(benchmark::State& state) {
  const auto table = realTable();
  const std::string typed = "smiling face";
  size_t n = 0;
  for (auto _ : state) {
    n = n % typed.size() + 1;
    benchmark::DoNotOptimize(doviridaz::emojiSections(table.get(), typed.substr(0, n), {}, 0));
  }
}
BENCHMARK(BM_EmojiPickerSearchPerKeystroke);

}  // namespace

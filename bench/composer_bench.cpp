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

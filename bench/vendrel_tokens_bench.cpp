// Token resolution of the design system's own sheet: what a theme change and a component build cost.
#include <benchmark/benchmark.h>

#include "vendrel/src/tokens/app_sheet.h"
#include "vendrel/src/tokens/tokens.h"

namespace {

using vendrel::TokenSheet;
using vendrel::Tokens;

std::shared_ptr<const TokenSheet> appSheet() {
  static const auto sheet = std::make_shared<const TokenSheet>(TokenSheet::parse(vendrel::appTokenSheetText()));
  return sheet;
}

void BM_ParseAppSheet(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TokenSheet::parse(vendrel::appTokenSheetText()));
}
BENCHMARK(BM_ParseAppSheet);

// A new root set and every name of the sheet resolved and evaluated once, as after a theme change.
void BM_FullThemeResolution(benchmark::State& state) {
  auto sheet = appSheet();
  std::vector<std::string> colors, lengths;
  for (const auto& rule : sheet->rules()) {
    for (const auto& [name, value] : *rule.declarations) {
      bool color = value[0] == '#' || value.rfind("oklch", 0) == 0 || value.rfind("color-mix", 0) == 0;
      (color ? colors : lengths).push_back(name.substr(2));
    }
  }
  for (auto _ : state) {
    auto tokens = Tokens::root(sheet, {{"theme", "dark"}, {"platform", "desktop"}});
    for (const auto& name : colors) benchmark::DoNotOptimize(tokens->color(name));
    for (const auto& name : lengths) benchmark::DoNotOptimize(tokens->raw(name));
    for (const char* name : {"vendrel-shadow-2", "vendrel-shadow-3", "vendrel-shadow-4", "vendrel-shadow-5"}) {
      benchmark::DoNotOptimize(tokens->shadow(name));
    }
    for (const char* word : {"xs", "sm", "md", "lg"}) benchmark::DoNotOptimize(tokens->fontSize(word));
  }
  state.counters["names"] = static_cast<double>(colors.size() + lengths.size());
}
BENCHMARK(BM_FullThemeResolution)->Unit(benchmark::kMicrosecond);

void BM_RootSetOnly(benchmark::State& state) {
  auto sheet = appSheet();
  for (auto _ : state) benchmark::DoNotOptimize(Tokens::root(sheet, {{"theme", "dark"}, {"platform", "desktop"}}));
}
BENCHMARK(BM_RootSetOnly)->Unit(benchmark::kMicrosecond);

void BM_ChildScope(benchmark::State& state) {
  auto root = Tokens::root(appSheet(), {{"theme", "light"}});
  for (auto _ : state) benchmark::DoNotOptimize(root->child({{"theme", "dark"}}, {"app-side"}));
}
BENCHMARK(BM_ChildScope)->Unit(benchmark::kMicrosecond);

// What a component pays per lookup once the set is warm.
void BM_CachedColorLookup(benchmark::State& state) {
  auto tokens = Tokens::root(appSheet(), {{"theme", "dark"}});
  tokens->color("vendrel-accent-soft");
  for (auto _ : state) benchmark::DoNotOptimize(tokens->color("vendrel-accent-soft"));
}
BENCHMARK(BM_CachedColorLookup);

void BM_FirstColorLookup(benchmark::State& state) {
  auto sheet = appSheet();
  for (auto _ : state) {
    state.PauseTiming();
    auto tokens = Tokens::root(sheet, {{"theme", "dark"}});
    state.ResumeTiming();
    benchmark::DoNotOptimize(tokens->color("vendrel-accent-soft"));
  }
}
BENCHMARK(BM_FirstColorLookup);

void BM_LookupThroughScopes(benchmark::State& state) {
  auto tokens = Tokens::root(appSheet(), {{"theme", "dark"}})->child({}, {"a"})->child({}, {"b"});
  tokens->len("vendrel-radius-md");
  for (auto _ : state) benchmark::DoNotOptimize(tokens->len("vendrel-radius-md"));
}
BENCHMARK(BM_LookupThroughScopes);

}  // namespace

BENCHMARK_MAIN();

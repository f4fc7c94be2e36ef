// Settings search over the section table: every keystroke builds each pane off screen and reads its rows.
// Measured for the table as it stands and for a table padded with sections of typical size, so the figure
// for the full app can be read off before every pane exists.

#include <benchmark/benchmark.h>

#include "app/looks/sounds.h"
#include "app/settings/kit/pane_section.h"
#include "app/settings/kit/setting_row.h"
#include "app/settings/section_table.h"
#include "app/settings/settings_search.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "vendrel/src/components/ui_types.h"

namespace {

using namespace settings;
namespace ui = engine::ui;

// A section with four sections of six rows each, about the size of the app's larger panes.
SettingsSection padded(int i) {
  SettingsSection s;
  s.id = "pad-" + std::to_string(i);
  s.group = "app";
  s.title = "Section " + std::to_string(i);
  s.hue = "blue";
  s.icon = "bell";
  s.summary = [](SettingsModel&) -> std::optional<std::string> { return "On · something"; };
  s.pane = [i](ui::BuildContext&, SettingsModel&) {
    ui::Children sections;
    for (int k = 0; k < 4; ++k) {
      ui::Children rows;
      for (int r = 0; r < 6; ++r) {
        auto row = vendrel::make<SettingRow>("Option " + std::to_string(i) + "." + std::to_string(k) + "." +
                                             std::to_string(r));
        row->detail = "What this option changes, in a sentence of ordinary length.";
        rows.push_back(row);
      }
      sections.push_back(vendrel::make<PaneSection>("Part " + std::to_string(k), rows));
    }
    return sections;
  };
  return s;
}

void SettingsSearch(benchmark::State& state) {
  looks::MemoryChoices choices;
  SettingsModel model(choices);
  looks::Sounds::instance().setState(&choices);
  ui::Harness h({400, 300});
  h.pump(vendrel::make<ui::SizedBox>(1.0, 1.0));
  auto& context = *h.root().rootElement();
  auto sections = settingsSections(model);
  for (int i = 0; i < state.range(0); ++i) sections.push_back(padded(i));
  const char* queries[] = {"s", "so", "sou", "conf", "opt 3", "nothing matches this"};
  std::size_t hits = 0;
  int q = 0;
  for (auto _ : state) {
    auto found = searchSettings(context, model, sections, queries[q++ % 6]);
    hits += found.size();
    benchmark::DoNotOptimize(found);
  }
  state.SetLabel(std::to_string(sections.size()) + " sections");
  looks::Sounds::instance().setState(nullptr);
}

// 0: the table as built; 40: the size of the whole app's table.
BENCHMARK(SettingsSearch)->Arg(0)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace

#include "app/settings/kit/pane_section.h"

#include <algorithm>

#include "app/settings/kit/page_text.h"
#include "app/settings/kit/setting_row.h"
#include "app/settings/kit/settings_finder.h"
#include "app/settings/kit/translated.h"
#include "base/text.h"
#include "engine/ui/element.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace settings {

namespace ui = engine::ui;
using vendrel::make;

namespace {

std::string upper(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// A hairline across the top of a row that follows another row.
ui::Child ruled(const vendrel::Tokens& t, ui::Child row) {
  double hairline = t.len("vendrel-hairline");
  auto rule = make<ui::ColoredBox>(vendrel::toUi(t.colorOf("var(--app-rule, var(--vendrel-border-subtle))")));
  auto column = make<ui::Column>(ui::Children{make<ui::SizedBox>(std::nullopt, hairline, rule), row});
  column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  column->mainAxisSize = ui::MainAxisSize::min;
  return column;
}

}  // namespace

std::optional<int> NthChild::of(ui::BuildContext& context) {
  auto* nth = context.dependOn<NthChild>();
  if (!nth) return std::nullopt;
  return nth->n;
}

ui::Child PaneSection::build(ui::BuildContext& context) const {
  const auto& t = vendrel::VendrelTheme::of(context);
  const SettingsPaneScope* scope = SettingsPaneScope::maybeOf(context);
  std::string shownTitle = tr(title);
  ui::Children column;
  double side = t.space(2);
  if (!shownTitle.empty()) {
    PageTextOptions o;
    o.weight = "semibold";
    o.color = t.color("app-ink-3");
    double size = t.lenOf("0.72rem");
    try {
      o.tracking = t.len("app-tracking-caps", size);
    } catch (const std::exception&) {
      o.tracking = 0.06 * size;
    }
    auto caption = make<ui::Text>(bevel(t) ? shownTitle : upper(shownTitle), pageText(t, size, o));
    ui::SemanticsProperties heading;
    heading.role = ui::SemanticsRole::heading;
    heading.label = shownTitle;
    column.push_back(make<ui::Semantics>(
        heading, make<ui::ExcludeSemantics>(make<ui::Padding>(ui::EdgeInsets{side, 0, side, 0}, caption))));
    column.push_back(make<ui::SizedBox>(0.0, t.space(2)));
  }
  PageTextOptions small;
  small.height = "vendrel-leading-sm";
  small.color = t.color("app-ink-2");
  if (!intro.empty()) {
    column.push_back(make<ui::Padding>(ui::EdgeInsets{side, 0, side, 0},
                                       make<ui::Text>(tr(intro), pageText(t, "sm", small))));
    column.push_back(make<ui::SizedBox>(0.0, t.space(2)));
  }
  ui::Children cardRows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    bool rule = i > 0 && dynamic_cast<const PaneRow*>(rows[i].get()) &&
                dynamic_cast<const PaneRow*>(rows[i - 1].get());
    cardRows.push_back(rule ? ruled(t, rows[i]) : rows[i]);
  }
  auto cardColumn = make<ui::Column>(cardRows);
  cardColumn->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  cardColumn->mainAxisSize = ui::MainAxisSize::min;
  ui::BoxDecoration card;
  card.fill = ui::Brush{uiColor(t, "app-paper-2")};
  card.radius = ui::Radius::all(t.radius("lg"));
  auto rim = t.raw("app-bubble-rim");
  if (rim && !base::trimmed(*rim).empty() && !bevel(t)) {
    card.borderColor = uiColor(t, "vendrel-border-subtle");
    card.borderWidth = t.len("vendrel-hairline");
  }
  ui::Child cardView =
      make<ui::ClipRRect>(ui::Radius::all(t.radius("lg")), make<ui::DecoratedBox>(card, cardColumn));
  column.push_back(make<vendrel::VendrelScope>(vendrel::Classes{"setk__card"}, vendrel::Attrs{}, cardView));
  if (!note.empty()) {
    column.push_back(make<ui::SizedBox>(0.0, t.space(2)));
    column.push_back(make<ui::Padding>(ui::EdgeInsets{side, 0, side, 0},
                                       make<ui::Text>(tr(note), pageText(t, "sm", small))));
  }
  auto whole = make<ui::Column>(column);
  whole->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  whole->mainAxisSize = ui::MainAxisSize::min;
  ui::Child marked = make<SettingsFindableMark>(shownTitle, whole);
  if (!scope) return marked;
  auto n = NthChild::of(context);
  int index = n && *n >= 2 && *n <= 6 ? *n - 1 : 0;
  return make<SettingsRise>(index, marked);
}

ui::Child SettingsPartHeading::build(ui::BuildContext& context) const {
  const auto& t = vendrel::VendrelTheme::of(context);
  PageTextOptions o;
  o.weight = "semibold";
  o.color = t.color("app-ink");
  std::string shown = tr(title);
  double pad = t.space(2);
  ui::SemanticsProperties heading;
  heading.role = ui::SemanticsRole::heading;
  heading.label = shown;
  auto text =
      make<ui::Semantics>(heading, make<ui::ExcludeSemantics>(make<ui::Text>(shown, pageText(t, "lg", o))));
  return make<SettingsFindableMark>(shown, make<ui::Padding>(ui::EdgeInsets{pad, pad, pad, 0}, text));
}

namespace {

class PaneLiveState : public ui::State<PaneLive> {
 public:
  void initState() override {
    if (component().listen) id_ = component().listen([this] { setState(); });
  }
  void dispose() override {
    if (component().unlisten && id_) component().unlisten(id_);
  }
  ui::Child build(ui::BuildContext&) override { return component().builder(); }

 private:
  int id_ = 0;
};

class PaneBodyState : public ui::State<PaneBody> {
 public:
  void initState() override { started_ = false; }
  void didChangeDependencies() override {
    if (started_) return;
    started_ = true;
    const SettingsPaneScope* scope = context().read<SettingsPaneScope>();
    int count = static_cast<int>(component().sections.size());
    built_ = scope && scope->seeking ? count : std::min(2, count);
  }
  ui::Child build(ui::BuildContext& context) override {
    const auto& t = vendrel::VendrelTheme::of(context);
    int count = static_cast<int>(component().sections.size());
    int shown = std::min(built_, count);
    ui::Children column;
    for (int i = 0; i < shown; ++i) {
      if (i > 0) column.push_back(make<ui::SizedBox>(0.0, t.space(4)));
      column.push_back(make<NthChild>(i + 2, component().sections[i]));
    }
    if (shown < count && !scheduled_) {
      scheduled_ = true;
      auto life = this->life();
      root().addPostFrameCallback([this, life] {
        if (life.expired()) return;
        scheduled_ = false;
        if (!mounted()) return;
        setState([this] { built_ = std::min(static_cast<int>(component().sections.size()), built_ + 2); });
      });
    }
    auto out = make<ui::Column>(column);
    out->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    out->mainAxisSize = ui::MainAxisSize::min;
    return out;
  }
  int built() const { return built_; }

 private:
  bool started_ = false;
  bool scheduled_ = false;
  int built_ = 0;
};

}  // namespace

std::unique_ptr<ui::StateBase> PaneLive::createState() const {
  return std::make_unique<PaneLiveState>();
}

std::unique_ptr<ui::StateBase> PaneBody::createState() const {
  return std::make_unique<PaneBodyState>();
}

}  // namespace settings

#include "app/settings/settings_screen.h"

#include <algorithm>
#include <map>

#include "app/core/shell/page_push.h"
#include "app/looks/effect_catalogue.h"
#include "app/looks/effect_layer.h"
#include "app/settings/kit/page_text.h"
#include "app/settings/kit/pane_section.h"
#include "app/settings/kit/setting_row.h"
#include "app/settings/kit/settings_finder.h"
#include "app/settings/kit/translated.h"
#include "app/settings/section_table.h"
#include "app/settings/settings_search.h"
#include "engine/ui/animation.h"
#include "engine/ui/element.h"
#include "engine/ui/layout.h"
#include "engine/ui/navigator.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_search_field.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace settings {

namespace ui = engine::ui;
using vendrel::make;

namespace {

std::vector<SettingsSection> shownSections(SettingsModel& model) {
  std::vector<SettingsSection> out;
  for (auto& s : settingsSections(model))
    if (!s.shows || s.shows(model).value_or(true)) out.push_back(std::move(s));
  return out;
}

void pushSection(ui::BuildContext& context, const SettingsSection& section, SettingsModel& model,
                 std::optional<std::string> seek) {
  SettingsModel* m = &model;
  if (section.page) {
    auto page = section.page;
    core::push(context, [page, m, seek](ui::BuildContext&) -> ui::Child {
      return make<SettingsSeek>(
          seek, make<vendrel::BuildHere>([page, m](ui::BuildContext& inner) { return page(inner, *m); }));
    });
    return;
  }
  core::push(context, [section, m, seek](ui::BuildContext&) -> ui::Child {
    return make<SectionPage>(section, *m, seek);
  });
}

// One row of the settings list or of the search hits.
ui::Child sectionRow(const std::string& title, const std::string& icon, const std::string& hue,
                     const std::string& summary, int index, std::function<void()> onPress) {
  auto pressable = make<vendrel::VendrelPressable>(
      [title, icon, hue, summary](ui::BuildContext& context, const vendrel::PressState& state) -> ui::Child {
        const auto& t = vendrel::VendrelTheme::of(context);
        double tile = t.lenOf("1.85rem");
        auto tileView = make<vendrel::BuildHere>([icon, tile](ui::BuildContext& c) -> ui::Child {
          const auto& inner = vendrel::VendrelTheme::of(c);
          ui::BoxDecoration ground;
          ground.fill = ui::Brush{vendrel::toUi(settingsHueWash(inner))};
          ground.radius = ui::Radius::all(inner.lenOf("0.55rem"));
          ui::Child glyph = settingsIcon(icon, inner.lenOf("1.05rem"), settingsHue(inner));
          return make<ui::SizedBox>(tile, tile, make<ui::DecoratedBox>(ground, make<ui::Center>(glyph)));
        });
        ui::Children texts;
        PageTextOptions strong;
        strong.weight = "medium";
        strong.color = t.color("app-ink");
        auto titleText = make<ui::Text>(title, pageText(t, "md", strong));
        texts.push_back(titleText);
        if (!summary.empty()) {
          PageTextOptions o;
          o.color = t.color("app-ink-3");
          auto line = make<ui::Text>(translatedParts(summary), pageText(t, "sm", o));
          line->options.maxLines = 1;
          line->options.ellipsis = true;
          texts.push_back(make<ui::SizedBox>(0.0, t.lenOf("0.1rem")));
          texts.push_back(line);
        }
        auto column = make<ui::Column>(texts);
        column->crossAxisAlignment = ui::CrossAxisAlignment::start;
        column->mainAxisSize = ui::MainAxisSize::min;
        auto row = make<ui::Row>(ui::Children{
            make<vendrel::VendrelScope>(vendrel::Classes{}, vendrel::Attrs{{"hue", hue}}, tileView),
            make<ui::SizedBox>(t.space(3), 0.0), make<ui::Expanded>(column),
            make<ui::SizedBox>(t.space(3), 0.0), settingsChevron(context)});
        ui::BoxDecoration ground;
        if (state.pressed) ground.fill = ui::Brush{uiColor(t, "app-paper-3")};
        auto box = make<ui::ConstrainedBox>(
            ui::Constraints{0, ui::kInfinity, t.lenOf("3.5rem"), ui::kInfinity},
            make<ui::DecoratedBox>(ground, make<ui::Padding>(ui::EdgeInsets::all(t.space(3)), row)));
        return make<vendrel::VendrelFocusRing>(state.focused, t.radius("sm"), -3, 2, std::nullopt, box);
      });
  pressable->onTap = std::move(onPress);
  pressable->semanticLabel = title;
  return make<SettingsRise>(index, pressable);
}

// A card of rows with hairlines between them.
ui::Child group(ui::BuildContext& context, const ui::Children& rows) {
  const auto& t = vendrel::VendrelTheme::of(context);
  ui::Children column;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0)
      column.push_back(make<ui::SizedBox>(
          std::nullopt, t.len("vendrel-hairline"),
          make<ui::ColoredBox>(vendrel::toUi(t.colorOf("var(--app-rule, var(--vendrel-border-subtle))")))));
    column.push_back(rows[i]);
  }
  auto c = make<ui::Column>(column);
  c->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  c->mainAxisSize = ui::MainAxisSize::min;
  ui::BoxDecoration card;
  card.fill = ui::Brush{uiColor(t, "app-paper-2")};
  card.radius = ui::Radius::all(t.radius("lg"));
  return make<vendrel::VendrelScope>(
      vendrel::Classes{"settingsScreen__group"}, vendrel::Attrs{},
      make<ui::ClipRRect>(ui::Radius::all(t.radius("lg")), make<ui::DecoratedBox>(card, c)));
}

class SettingsScreenState : public ui::State<SettingsScreen> {
 public:
  void initState() override {
    listener_ = component().model->addListener([this] { setState(); });
    openSectionPage() = pushSection;
  }
  void dispose() override { component().model->removeListener(listener_); }

  ui::Child build(ui::BuildContext& context) override {
    const auto& t = vendrel::VendrelTheme::of(context);
    SettingsModel& model = *component().model;
    auto sections = shownSections(model);
    std::string query(controller_.text());
    auto first = query.find_first_not_of(" \t\n");
    query =
        first == std::string::npos ? "" : query.substr(first, query.find_last_not_of(" \t\n") - first + 1);

    auto field = make<vendrel::VendrelSearchField>();
    field->controller = &controller_;
    field->focusNode = &focus_;
    field->placeholder = tr("Search settings");
    field->semanticLabel = tr("Search settings");
    field->onChanged = [this](const std::string&) { setState(); };
    ui::Children content;
    if (!query.empty()) {
      auto hits = searchSettings(context, model, sections, query);
      if (hits.empty()) {
        PageTextOptions o;
        o.color = t.color("app-ink-2");
        auto text = make<ui::Text>("Nothing called \u201C" + query + "\u201D.", pageText(t, "sm", o));
        text->options.align = ui::TextAlign::center;
        content.push_back(make<ui::Padding>(ui::EdgeInsets::all(t.space(4)), make<ui::Center>(text)));
      } else {
        ui::Children rows;
        int index = 0;
        for (const auto& hit : hits) {
          std::string title = hit.words ? *hit.words : tr(hit.section.title);
          std::string second = hit.words ? tr(hit.section.title) : hit.section.summaryFor(model);
          auto section = hit.section;
          auto words = hit.words;
          SettingsModel* m = &model;
          rows.push_back(sectionRow(title, section.icon, section.hue, second, index++,
                                    [this, section, words, m] { open(section, words, *m); }));
        }
        content.push_back(group(context, rows));
      }
    } else {
      std::vector<std::string> order;
      std::map<std::string, ui::Children> groups;
      int index = 0;
      for (const auto& s : sections) {
        if (!s.listed) continue;
        if (!groups.count(s.group)) order.push_back(s.group);
        SettingsModel* m = &model;
        auto section = s;
        groups[s.group].push_back(sectionRow(tr(s.title), s.icon, s.hue, s.summaryFor(model), index++,
                                             [this, section, m] { open(section, std::nullopt, *m); }));
      }
      for (const auto& g : order) {
        content.push_back(group(context, groups[g]));
        content.push_back(make<ui::SizedBox>(0.0, t.space(5)));
      }
    }
    auto list = make<ui::Column>(content);
    list->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    list->mainAxisSize = ui::MainAxisSize::min;
    double side = t.space(4);
    auto scroll =
        make<ui::ScrollView>(make<ui::Padding>(ui::EdgeInsets{side, t.space(2), side, t.space(8)}, list));
    auto body = make<ui::Column>(ui::Children{
        make<ui::Padding>(ui::EdgeInsets{side, t.space(1), side, t.space(3)},
                          make<ui::Align>(ui::Alignment::topLeft(),
                                          make<ui::SizedBox>(ui::kInfinity, std::nullopt, field))),
        make<ui::Expanded>(scroll)});
    body->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    return make<vendrel::VendrelScope>(vendrel::Classes{"settingsScreen"}, vendrel::Attrs{},
                                       make<SettingsPageFrame>("Settings", body));
  }

 private:
  void open(const SettingsSection& section, std::optional<std::string> seek, SettingsModel& model) {
    auto [opened, words] = settingsOpenedAt(section, settingsSections(model), model, std::move(seek));
    pushSection(context(), opened, model, words);
  }

  ui::TextEditingController controller_;
  ui::FocusNode focus_{"settings search"};
  int listener_ = 0;
};

class SectionPageState : public ui::State<SectionPage> {
 public:
  void initState() override {
    listener_ = component().model->addListener([this] { setState(); });
    if (component().seek) {
      auto life = this->life();
      root().addPostFrameCallback([this, life] {
        if (life.expired()) return;
        root().scheduleFrame();
        root().addPostFrameCallback([this, life] {
          if (!life.expired() && mounted()) seekAndLight();
        });
      });
    }
  }
  void dispose() override {
    component().model->removeListener(listener_);
    scroll_.reset();
  }

  ui::Child build(ui::BuildContext& context) override {
    SettingsModel& model = *component().model;
    const auto& section = component().section;
    auto panes = section.pane ? section.pane(context, model) : ui::Children{};
    auto body = make<PaneBody>(panes);
    auto bodyBuilder = make<vendrel::BuildHere>([body, this](ui::BuildContext& c) -> ui::Child {
      listElement_ = &c;
      const auto& t = vendrel::VendrelTheme::of(c);
      double side = t.space(4);
      return make<ui::ScrollView>(make<ui::Padding>(ui::EdgeInsets{side, t.space(2), side, t.space(8)}, body),
                                  &controller_);
    });
    auto layer = make<vendrel::BuildHere>([this](ui::BuildContext& c) -> ui::Child {
      const auto& t = vendrel::VendrelTheme::of(c);
      PageTextOptions o;
      o.color = t.color("app-ink");
      return make<looks::EffectLayer>(effects_, pageText(t, 26.0, o));
    });
    auto stack = make<ui::Stack>(ui::Children{bodyBuilder, ui::Positioned::fill(layer)});
    stack->fit = ui::StackFit::expand;
    auto* handle = &effects_;
    auto host = make<looks::EffectsHost>(
        [handle](looks::ScreenEffect effect) { handle->play(effect, looks::effectLabel(effect)); },
        make<SettingsPageFrame>(section.title, stack));
    auto scope = make<SettingsPaneScope>(finder_, component().seek.has_value(), component().seek, host);
    return make<vendrel::VendrelScope>(vendrel::Classes{}, vendrel::Attrs{{"hue", section.hue}}, scope);
  }

  looks::EffectLayerHandle& effects() { return effects_; }

 private:
  void seekAndLight() {
    auto found = finder_->find(*component().seek);
    if (!found) return;
    ui::Rect rect = found->rect ? found->rect() : ui::Rect{};
    double viewport = controller_.viewport();
    // The scroll view's top in window coordinates: the item's place less how far the list has moved.
    double target = controller_.offset() + rect.top - viewportTop() - 0.25 * viewport;
    target = std::clamp(target, 0.0, std::max(0.0, controller_.maxExtent()));
    double from = controller_.offset();
    scroll_ = std::make_unique<ui::AnimationController>(root().scheduler(), ui::ms(320));
    scroll_->addListener([this, from, target] {
      double v = ui::Curve(0.215, 0.61, 0.355, 1).transform(scroll_->value());
      controller_.jumpTo(from + (target - from) * v);
    });
    if (root().media().reduceMotion)
      scroll_->setValue(1);
    else
      scroll_->forward();
    if (found->light) found->light();
  }
  double viewportTop() const { return listElement_ ? listElement_->globalRect().top : 0; }

  std::shared_ptr<SettingsFinder> finder_ = std::make_shared<SettingsFinder>();
  ui::ScrollController controller_;
  looks::EffectLayerHandle effects_;
  std::unique_ptr<ui::AnimationController> scroll_;
  int listener_ = 0;
  ui::Element* listElement_ = nullptr;
};

}  // namespace

std::optional<std::string> SettingsSeek::of(ui::BuildContext& context) {
  const auto* scope = context.read<SettingsSeek>();
  return scope ? scope->seek : std::nullopt;
}

ui::Child SettingsSectionScreen::build(ui::BuildContext&) const {
  SettingsModel& m = *model;
  auto all = settingsSections(m);
  for (const auto& section : all) {
    if (section.id != id || (section.shows && !section.shows(m).value_or(true))) continue;
    if (section.page) {
      auto page = section.page;
      SettingsModel* mp = model;
      return make<SettingsSeek>(
          seek, make<vendrel::BuildHere>([page, mp](ui::BuildContext& inner) { return page(inner, *mp); }));
    }
    auto [opened, words] = settingsOpenedAt(section, all, m, seek);
    return ui::keyed(ui::Key("section-" + opened.id + "-" + words.value_or("")),
                     make<SectionPage>(opened, m, words));
  }
  return make<SettingsScreen>(m);
}

ui::Child SettingsPageFrame::build(ui::BuildContext& context) const {
  const auto& t = vendrel::VendrelTheme::of(context);
  auto* navigator = ui::Navigator::maybeOf(context);
  ui::Children bar;
  const ui::PageRoute* route = ui::PageRoute::of(context);
  if (navigator && (route ? navigator->hasBelow(*route) : navigator->canPop())) {
    auto back = make<vendrel::VendrelPressable>(
        [](ui::BuildContext& c, const vendrel::PressState& state) -> ui::Child {
          const auto& tk = vendrel::VendrelTheme::of(c);
          ui::Child icon = settingsIcon("arrow-left", 22, tk.color("app-ink"));
          return make<vendrel::VendrelFocusRing>(state.focused, std::nullopt, 2, 2, std::nullopt,
                                                 make<ui::SizedBox>(40.0, 40.0, make<ui::Center>(icon)));
        });
    back->onTap = [navigator] { navigator->maybePop(); };
    back->semanticLabel = tr("Back");
    bar.push_back(back);
    bar.push_back(make<ui::SizedBox>(t.space(2), 0.0));
  }
  PageTextOptions o;
  o.weight = "semibold";
  ui::SemanticsProperties heading;
  heading.role = ui::SemanticsRole::heading;
  heading.label = tr(title);
  bar.push_back(make<ui::Expanded>(make<ui::Semantics>(
      heading, make<ui::ExcludeSemantics>(make<ui::Text>(tr(title), pageText(t, "xl", o))))));
  auto top =
      make<ui::SizedBox>(std::nullopt, 56.0,
                         make<ui::Padding>(ui::EdgeInsets{t.space(3), 0, t.space(4), 0}, make<ui::Row>(bar)));
  auto column = make<ui::Column>(ui::Children{top, make<ui::Expanded>(body)});
  column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  return make<ui::ColoredBox>(uiColor(t, "app-paper"), column);
}

std::unique_ptr<ui::StateBase> SettingsScreen::createState() const {
  return std::make_unique<SettingsScreenState>();
}

std::unique_ptr<ui::StateBase> SectionPage::createState() const {
  return std::make_unique<SectionPageState>();
}

}  // namespace settings

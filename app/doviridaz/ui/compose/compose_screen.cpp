#include "app/doviridaz/ui/compose/compose_screen.h"

#include "app/core/shell/dialup_colors.h"
#include "app/core/shell/zelko_page.h"
#include "app/core/state/ink_overrides.h"
#include "app/doviridaz/ui/compose/compose_model.h"
#include "app/doviridaz/ui/conversations/dialup_pieces.h"
#include "corvel_icons/src/lucide_icon.h"
#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "engine/ui/lazy_list.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_color_picker.h"
#include "vendrel/src/components/vendrel_input.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using vendrel::make;

namespace {

ui::TextStyle textOf(const vendrel::Tokens& tokens, const std::string& size, const std::string& weight,
                     vendrel::Color color) {
  vendrel::TextOptions options;
  options.weight = weight;
  options.color = color;
  auto style = vendrel::toUi(tokens.textAt(tokens.fontSize(size), options));
  style.color = vendrel::toUi(color);
  return style;
}

ui::Child oneLine(std::string text, ui::TextStyle style) {
  auto line = make<ui::Text>(std::move(text), std::move(style));
  line->options.maxLines = 1;
  line->options.ellipsis = true;
  return line;
}

// A person's face until the avatar service draws photos: initials on a colour of their own.
ui::Child faceOf(const vendrel::Tokens& tokens, const core::Person& person, double side) {
  const std::string label = person.label();
  const auto hue = static_cast<int>(std::hash<std::string>{}(person.address) % 360);
  ui::BoxDecoration circle;
  circle.fill = ui::Brush(vendrel::toUi(tokens.colorOf("oklch(0.72 0.09 " + std::to_string(hue) + ")")));
  circle.radius = ui::Radius::all(side / 2);
  std::string initial;
  for (unsigned char c : label)
    if (std::isalnum(c)) {
      initial = std::string(1, static_cast<char>(std::toupper(c)));
      break;
    }
  vendrel::TextOptions options;
  options.weight = "semibold";
  auto letters = vendrel::toUi(tokens.textAt(side * 0.42, options));
  letters.color = vendrel::toUi(tokens.colorOf("#ffffff"));
  return make<ui::SizedBox>(
      side, side, make<ui::DecoratedBox>(circle, make<ui::Center>(make<ui::Text>(initial, letters))));
}

class ComposeScreenState : public ui::State<ComposeScreen> {
 public:
  void initState() override {
    const auto& c = component();
    model_ = std::make_unique<ComposeModel>(*c.sms, *c.networks, c.body);
    std::weak_ptr<int> alive = life();
    model_->onChange = [this, alive] {
      if (alive.expired()) return;
      // A pick clears the field; the field follows the model's text.
      if (field_.text() != model_->text()) field_.setText(model_->text());
      // After a pick the field is made anew, and so takes the focus again.
      if (model_->picked().size() != lastPicked_) {
        lastPicked_ = model_->picked().size();
        ++picks_;
      }
      setState();
    };
    model_->onOpen = [this, alive](std::int64_t thread, const std::vector<core::Person>& people,
                                   const std::optional<std::string>& draft) {
      if (!alive.expired() && component().onOpen) component().onOpen(thread, people, draft);
    };
    fieldListener_ = field_.addListener([this] {
      if (field_.text() != model_->text()) model_->setText(field_.text());
    });
    model_->setText("");
  }

  void dispose() override {
    field_.removeListener(fieldListener_);
    model_.reset();
  }

  ui::Child build(ui::BuildContext& context) override {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    const double pad = tokens.space(3);
    // The dial-up look: the page on the chrome, the field in a well and the results in a sunken panel.
    const bool dialup = core::isBevelChrome(tokens);
    ui::Children column;
    if (!model_->picked().empty())
      column.push_back(make<ui::Padding>(ui::EdgeInsets{pad, pad, pad, 0}, chips(tokens, dialup)));
    ui::Child field = toField();
    if (dialup) field = sunkenPanel(tokens, field);
    column.push_back(make<ui::Padding>(ui::EdgeInsets::all(pad), field));
    ui::Child found = results(tokens);
    const bool any = !model_->hits().empty() || !model_->networkHits().empty();
    if (dialup && any)
      found = make<ui::Padding>(ui::EdgeInsets{pad, 0, pad, pad}, sunkenPanel(tokens, found));
    column.push_back(make<ui::Expanded>(found));
    auto body = make<ui::Column>(std::move(column));
    body->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    ui::Child shown = body;
    if (dialup) shown = make<ui::ColoredBox>(core::DialupColors::of(tokens).chrome, body);
    auto page = make<core::ZelkoPage>("New message", shown);
    page->back = static_cast<bool>(component().onBack);
    page->onBack = component().onBack;
    page->actions = {dialup ? dialupNext(tokens) : nextButton(tokens)};
    return page;
  }

 private:
  ui::Child nextButton(const vendrel::Tokens& tokens) {
    const bool enabled = model_->canGoNext();
    const auto fill = vendrel::toUi(tokens.color(enabled ? "app-ink" : "app-paper-3"));
    auto label = textOf(tokens, "sm", "semibold", tokens.color(enabled ? "app-paper" : "app-ink-3"));
    const double radius = tokens.lenOf("1.2rem");
    const double side = tokens.space(3);
    auto pill =
        make<vendrel::VendrelPressable>([=](ui::BuildContext&, const vendrel::PressState&) -> ui::Child {
          ui::BoxDecoration box;
          box.fill = ui::Brush(fill);
          box.radius = ui::Radius::all(radius);
          return make<ui::DecoratedBox>(box, make<ui::Padding>(ui::EdgeInsets::symmetric(side, side / 2),
                                                               make<ui::Text>("Next", label)));
        });
    if (enabled) pill->onTap = [this] { model_->next(); };
    pill->semanticLabel = "Next";
    return ui::keyed(ui::Key("compose-next"), pill);
  }

  ui::Child dialupNext(const vendrel::Tokens& tokens) {
    std::function<void()> next;
    if (model_->canGoNext()) next = [this] { model_->next(); };
    return ui::keyed(ui::Key("compose-next"),
                     make<ui::Padding>(ui::EdgeInsets{}, raisedButton(tokens, "Next", std::move(next))));
  }

  ui::Child chips(const vendrel::Tokens& tokens, bool square) {
    ui::Children chips;
    const double radius = square ? 0 : tokens.lenOf("1rem");
    const auto paper2 = vendrel::toUi(tokens.color("app-paper-2"));
    const auto paper3 = vendrel::toUi(tokens.color("app-paper-3"));
    const double face = tokens.lenOf("1.5rem");
    for (const auto& person : model_->picked()) {
      const std::string label = person.label();
      auto inside = make<ui::Row>(ui::Children{
          faceOf(tokens, person, face), make<ui::SizedBox>(tokens.space(1), std::nullopt),
          make<ui::Text>(label, textOf(tokens, "sm", "medium", tokens.color("app-ink"))),
          make<ui::SizedBox>(tokens.space(1), std::nullopt), icon("x", 14, tokens.color("app-ink-3"))});
      inside->mainAxisSize = ui::MainAxisSize::min;
      auto chip = make<vendrel::VendrelPressable>(
          [=](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
            ui::BoxDecoration box;
            box.fill = ui::Brush(press.pressed ? paper3 : paper2);
            box.radius = ui::Radius::all(radius);
            return make<ui::DecoratedBox>(box, make<ui::Padding>(ui::EdgeInsets{4, 4, 10, 4}, inside));
          });
      const std::string address = person.address;
      chip->onTap = [this, address] { model_->remove(address); };
      chip->semanticLabel = "Remove " + label;
      chips.push_back(ui::keyed(ui::Key("chip-" + address), chip));
    }
    return make<vendrel::WrapRow>(tokens.space(1), tokens.space(1), std::move(chips));
  }

  ui::Child toField() {
    auto field = make<vendrel::VendrelInput>(vendrel::VendrelFieldSize::md, vendrel::VendrelInputType::text);
    field->controller = &field_;
    field->autofocus = true;
    field->placeholder = model_->picked().empty() ? "Name or number" : "Add someone else";
    field->semanticLabel = "To";
    field->onSubmitted = [this](const std::string&) { model_->submit(); };
    return ui::keyed(ui::Key("to-" + std::to_string(picks_)),
                     make<ui::Padding>(ui::EdgeInsets{}, ui::keyed(ui::Key("compose-to"), field)));
  }

  static ui::Child icon(const char* name, double size, vendrel::Color color) {
    const auto* found = corvel_icons::findLucideIcon(name);
    if (!found) return make<ui::SizedBox>(size, size);
    auto view = make<vendrel::AppIcon>(*found, size);
    view->color = color;
    return view;
  }

  ui::Child results(const vendrel::Tokens& tokens) {
    auto hits = std::make_shared<std::vector<ContactHit>>(model_->hits());
    auto people = std::make_shared<std::vector<NetworkPerson>>(model_->networkHits());
    std::vector<ui::Sliver> slivers;
    slivers.push_back(
        ui::Sliver::list(static_cast<int>(hits->size()), [this, &tokens, hits](int i) -> ui::Child {
          const auto& hit = (*hits)[static_cast<std::size_t>(i)];
          const core::Person person = hit.person;
          return contactRow(tokens, "contact-" + person.address, person, hit.detail,
                            [this, person] { model_->add(person); });
        }));
    slivers.push_back(
        ui::Sliver::list(static_cast<int>(people->size()), [this, &tokens, people](int i) -> ui::Child {
          const auto& found = (*people)[static_cast<std::size_t>(i)];
          core::Person person{found.network + ":" + found.id, found.name, std::nullopt, std::nullopt};
          std::string detail = found.networkName;
          const std::string& reach = found.handle.empty() ? found.phone : found.handle;
          if (!reach.empty()) detail += (detail.empty() ? "" : " · ") + reach;
          const NetworkPerson chosen = found;
          return contactRow(tokens, "on-" + found.network + "-" + found.id, person, detail,
                            [this, chosen] { component().networks->open(chosen); });
        }));
    return make<ui::LazyList>(list_, std::move(slivers));
  }

  ui::Child contactRow(const vendrel::Tokens& tokens, const std::string& key, const core::Person& person,
                       const std::string& detail, std::function<void()> onTap) {
    const bool named = person.name && !person.name->empty();
    ui::Children lines{oneLine(named ? *person.name : person.address,
                               textOf(tokens, "md", "medium", tokens.color("app-ink")))};
    if (named || !detail.empty())
      lines.push_back(oneLine(detail, textOf(tokens, "sm", "regular", tokens.color("app-ink-3"))));
    auto texts = make<ui::Column>(std::move(lines));
    texts->crossAxisAlignment = ui::CrossAxisAlignment::start;
    texts->mainAxisSize = ui::MainAxisSize::min;
    auto content = make<ui::Row>(ui::Children{faceOf(tokens, person, tokens.lenOf("2.5rem")),
                                              make<ui::SizedBox>(tokens.space(3), std::nullopt),
                                              make<ui::Expanded>(texts)});
    const auto pressed = vendrel::toUi(tokens.color("app-paper-2"));
    const auto inset = ui::EdgeInsets::symmetric(tokens.space(3), tokens.space(2));
    auto row = make<vendrel::VendrelPressable>(
        [=](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
          ui::BoxDecoration box;
          if (press.pressed) box.fill = ui::Brush(pressed);
          return make<ui::DecoratedBox>(box, make<ui::Padding>(inset, content));
        });
    row->onTap = std::move(onTap);
    row->semanticLabel = person.label() + (detail.empty() ? "" : ", " + detail);
    row->key = ui::Key(key);
    return row;
  }

  std::unique_ptr<ComposeModel> model_;
  ui::TextEditingController field_;
  std::size_t lastPicked_ = 0;
  int picks_ = 0;
  int fieldListener_ = 0;
  ui::ListController list_;
};

}  // namespace

std::unique_ptr<ui::StateBase> ComposeScreen::createState() const {
  return std::make_unique<ComposeScreenState>();
}

}  // namespace doviridaz

#include "app/doviridaz/ui/composer/scheduled_row.h"

#include <algorithm>
#include <memory>
#include <string>

#include "app/core/shell/shell_ink.h"
#include "app/core/shell/show_choices.h"
#include "app/core/words/translated.h"
#include "app/doviridaz/scheduled/scheduled.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;

namespace {

template <typename T, typename... A>
std::shared_ptr<T> make(A&&... a) {
  return std::make_shared<T>(std::forward<A>(a)...);
}

std::shared_ptr<ui::Text> oneLine(const std::string& words, ui::TextStyle style) {
  auto t = make<ui::Text>(words, style);
  t->options.maxLines = 1;
  t->options.ellipsis = true;
  return t;
}

// The answer is awaited here rather than in the menu, which is gone by then.
base::Task<void> sendNowThen(Scheduled* store, std::string id, ui::BuildContext* place,
                             std::function<bool()> shown) {
  bool sent = false;
  try {
    sent = co_await store->sendNow(id);
  } catch (const base::Cancelled&) {
    co_return;  // the store went away with the app
  } catch (...) {
    sent = false;
  }
  if (!sent && shown && shown())
    core::toast(*place, "Couldn't send it just now.", vendrel::VendrelToastTone::danger);
}

}  // namespace

bool ScheduledRow::failed(const ScheduledMessage& message) {
  return message.tries > 2;
}

std::string ScheduledRow::spoken(const ScheduledMessage& message, std::int64_t nowMs) {
  return "Scheduled for " + scheduleWhen(message.at, nowMs) + ": " + message.text;
}

ui::Child ScheduledRow::build(ui::BuildContext& context) const {
  const core::ShellInk ink = core::ShellInk::of(context);
  const ui::Color raised = vendrel::toUi(vendrel::VendrelTheme::of(context).color("vendrel-surface-raised"));
  const bool gaveUp = failed(message);
  const std::string when = gaveUp ? core::t("Not sent") : scheduleWhen(message.at, nowMs);
  const std::string words = message.text;
  auto press = make<vendrel::VendrelPressable>(
      [ink, raised, gaveUp, when, words](ui::BuildContext&, const vendrel::PressState& s) -> ui::Child {
        auto glyph = make<vendrel::AppIcon>(core::iconNamed(gaveUp ? "circle-alert" : "clock"), 16);
        const ui::Color mark = gaveUp ? ink.danger : ink.ink2;
        glyph->color = vendrel::Color{mark.r, mark.g, mark.b, mark.a};
        auto row = make<ui::Row>(ui::Children{
            glyph, make<ui::SizedBox>(ink.space(2), 0.0),
            oneLine(when, ink.text("sm", gaveUp ? ink.danger : ink.ink, gaveUp ? "medium" : "semibold")),
            make<ui::SizedBox>(ink.space(2), 0.0),
            make<ui::Expanded>(oneLine(words, ink.text("sm", ink.ink2)))});
        row->crossAxisAlignment = ui::CrossAxisAlignment::center;
        ui::BoxDecoration box;
        box.fill = ui::Brush(s.hovered || s.pressed ? ink.rule : raised);
        box.radius = ui::Radius::all(ink.rem(0.75));
        return make<ui::DecoratedBox>(
            box, make<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(3), ink.space(2)), row));
      });
  press->onTap = onMenu;
  press->onMenu = onMenu;
  press->semanticLabel = spoken(message, nowMs);
  press->key = ui::Key("scheduled-" + message.id);
  return press;
}

void ScheduledRow::menu(ui::BuildContext& place, const ScheduledMessage& message, ScheduledRowTools tools) {
  Scheduled* store = tools.store ? tools.store : &Scheduled::instance();
  base::Clock* clock = tools.clock ? tools.clock : &base::Clock::current();
  ui::BuildContext* at = &place;
  auto shown = tools.shown;
  auto pick = tools.pickTime;
  const ScheduledMessage m = message;
  std::vector<core::Choice> choices;
  choices.emplace_back("Send now", "send", [store, at, shown, m] { sendNowThen(store, m.id, at, shown); });
  if (pick) {
    choices.emplace_back("Change the time", "clock", [store, at, shown, pick, m] {
      if (shown && !shown()) return;
      pick(*at, m.at, [store, m](std::optional<std::int64_t> when) {
        if (!when) return;
        // Sent or cancelled while the page was open: putting it back would send it a second time.
        const auto& now = store->messages();
        if (std::none_of(now.begin(), now.end(), [&m](const ScheduledMessage& o) { return o.id == m.id; }))
          return;
        store->cancel(m.id);
        store->add(ScheduleTarget{m.kind, m.target, m.where}, m.text, *when);
      });
    });
  }
  choices.emplace_back(
      "Cancel", "x", [store, m] { store->cancel(m.id); }, true);
  core::showChoices(place, std::move(choices), "Scheduled for " + scheduleWhen(m.at, clock->epochMs()));
}

}  // namespace doviridaz

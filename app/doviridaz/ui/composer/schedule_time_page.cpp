#include "app/doviridaz/ui/composer/schedule_time_page.h"

#include <memory>
#include <string>

#include "app/core/shell/icon_tap.h"
#include "app/core/shell/page_push.h"
#include "app/core/shell/shell_ink.h"
#include "app/core/shell/zelko_page.h"
#include "app/core/words/translated.h"
#include "app/doviridaz/ui/composer/send_later.h"
#include "engine/ui/layout.h"
#include "engine/ui/navigator.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"

namespace doviridaz {

namespace ui = engine::ui;
using core::ShellInk;

namespace {

template <typename T, typename... A>
std::shared_ptr<T> make(A&&... a) {
  return std::make_shared<T>(std::forward<A>(a)...);
}

constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;

const char* const kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

std::string two(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

class ScheduleTimePageState : public ui::State<ScheduleTimePage> {
 public:
  void initState() override {
    now_ = clock().epochMs();
    at_ = component().from ? *component().from : ScheduleTimePage::nextWholeHour(now_);
  }

  ui::Child build(ui::BuildContext& context) override {
    now_ = clock().epochMs();
    const ShellInk ink = ShellInk::of(context);
    const bool ahead = at_ > now_;
    ui::Children list;
    list.push_back(text("Day", ink.text("sm", ink.ink3, "semibold")));
    list.push_back(gap(ink.space(2)));
    // Today and the seven days after it, four to a line.
    for (int line = 0; line < 2; ++line) {
      ui::Children chips;
      for (int i = line * 4; i < line * 4 + 4; ++i) {
        if (i % 4) chips.push_back(make<ui::SizedBox>(ink.space(2), 0.0));
        const std::int64_t day = localDayAt(now_, i, 12, 0);
        const bool selected = localDayAt(at_, 0, 12, 0) == day;
        chips.push_back(make<ui::Expanded>(chip(
            ink, ScheduleTimePage::dayLabel(now_, i), selected,
            [this, day] { setState([&] { at_ = ScheduleTimePage::onDay(day, at_); }); },
            "schedule-day-" + std::to_string(i))));
      }
      list.push_back(make<ui::Row>(chips));
      list.push_back(gap(ink.space(2)));
    }
    list.push_back(gap(ink.space(2)));
    list.push_back(stepper(ink, "Hour", ScheduleTimePage::hourWords(at_), -kHour, kHour, "schedule-hour"));
    list.push_back(gap(ink.space(2)));
    list.push_back(stepper(ink, "Minutes", ":" + two(localParts(at_).minute), -5 * kMinute, 5 * kMinute,
                           "schedule-minute"));
    list.push_back(gap(ink.space(4)));
    if (ahead) {
      list.push_back(text("Sends " + scheduleWhen(at_, now_), ink.text("md", ink.ink, "medium")));
    } else {
      list.push_back(
          text(core::t("That time has passed. Pick a later one."), ink.text("md", ink.danger, "medium")));
    }
    list.push_back(gap(ink.space(2)));
    list.push_back(text(core::t("Corvel sends it then if it's open, or as soon as it opens."),
                        ink.text("sm", ink.ink3)));
    list.push_back(gap(ink.space(4)));
    list.push_back(confirm(ink, ahead));
    auto column = make<ui::Column>(list);
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    auto body = make<ui::ScrollView>(make<ui::Padding>(ui::EdgeInsets::all(ink.space(4)), column));
    auto page = make<core::ZelkoPage>("Pick a time", body);
    page->back = true;
    return page;
  }

 private:
  base::Clock& clock() const { return component().clock ? *component().clock : base::Clock::current(); }

  static ui::Child gap(double h) { return make<ui::SizedBox>(0.0, h); }
  static ui::Child text(const std::string& words, ui::TextStyle style) {
    return make<ui::Text>(words, style);
  }

  void step(std::int64_t by) {
    setState([&] { at_ += by; });
  }

  ui::Child chip(const ShellInk& ink, const std::string& label, bool selected, std::function<void()> onTap,
                 const std::string& key) {
    auto press = make<vendrel::VendrelPressable>(
        [ink, label, selected](ui::BuildContext&, const vendrel::PressState& s) -> ui::Child {
          ui::BoxDecoration box;
          if (selected)
            box.fill = ui::Brush(ink.ink);
          else if (s.hovered || s.pressed)
            box.fill = ui::Brush(ink.paper2);
          box.radius = ui::Radius::all(999);
          if (!selected) {
            box.borderColor = ink.rule;
            box.borderWidth = ink.hairline;
          }
          auto words = make<ui::Text>(label, ink.text("sm", selected ? ink.bg : ink.ink, "medium"));
          words->options.maxLines = 1;
          words->options.ellipsis = true;
          return make<ui::DecoratedBox>(
              box, make<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(2), ink.space(2)),
                                     make<ui::Center>(words)));
        });
    press->onTap = std::move(onTap);
    press->semanticLabel = label;
    press->selected = selected;
    press->key = ui::Key(key);
    return press;
  }

  ui::Child stepper(const ShellInk& ink, const std::string& label, const std::string& value,
                    std::int64_t less, std::int64_t more, const std::string& key) {
    auto earlier = make<core::IconTap>(
        "minus", "Earlier", [this, less] { step(less); }, 20);
    earlier->key = ui::Key(key + "-less");
    auto later = make<core::IconTap>(
        "plus", "Later", [this, more] { step(more); }, 20);
    later->key = ui::Key(key + "-more");
    auto shown = make<ui::Text>(value, ink.text("lg", ink.ink, "semibold"));
    shown->options.align = ui::TextAlign::center;
    auto row =
        make<ui::Row>(ui::Children{make<ui::Expanded>(text(core::t(label), ink.text("md", ink.ink))), earlier,
                                   make<ui::SizedBox>(ink.rem(5.5), std::nullopt, shown), later});
    row->crossAxisAlignment = ui::CrossAxisAlignment::center;
    return ui::keyed(ui::Key(key), row);
  }

  ui::Child confirm(const ShellInk& ink, bool ahead) {
    auto press = make<vendrel::VendrelPressable>([ink, ahead](ui::BuildContext&,
                                                              const vendrel::PressState& s) -> ui::Child {
      ui::BoxDecoration box;
      box.fill = ui::Brush(!ahead ? ink.paper3 : s.pressed ? ink.ink2 : ink.accent);
      box.radius = ui::Radius::all(12);
      const ui::Color on = ahead ? ink.onAccent : ink.ink4;
      auto glyph = make<vendrel::AppIcon>(core::iconNamed("clock"), 18);
      glyph->color = vendrel::Color{on.r, on.g, on.b, on.a};
      auto row =
          make<ui::Row>(ui::Children{glyph, make<ui::SizedBox>(ink.space(2), 0.0),
                                     make<ui::Text>(core::t("Schedule"), ink.text("md", on, "semibold"))});
      row->mainAxisSize = ui::MainAxisSize::min;
      row->crossAxisAlignment = ui::CrossAxisAlignment::center;
      return make<ui::DecoratedBox>(
          box,
          make<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), ink.space(3)), make<ui::Center>(row)));
    });
    // A time that is not ahead cannot be confirmed: the button has no action then.
    if (ahead) {
      press->onTap = [this] {
        if (at_ <= clock().epochMs()) {
          setState();
          return;
        }
        if (component().done) component().done(at_);
      };
    }
    press->semanticLabel = "Schedule";
    press->key = ui::Key("schedule-confirm");
    return press;
  }

  std::int64_t now_ = 0;
  std::int64_t at_ = 0;
};

}  // namespace

std::int64_t ScheduleTimePage::nextWholeHour(std::int64_t nowMs) {
  return localDayAt(nowMs, 0, localParts(nowMs).hour + 1, 0);
}

std::int64_t ScheduleTimePage::onDay(std::int64_t dayMs, std::int64_t atMs) {
  const LocalParts at = localParts(atMs);
  return localDayAt(dayMs, 0, at.hour, at.minute);
}

std::string ScheduleTimePage::dayLabel(std::int64_t nowMs, int index) {
  if (index == 0) return "Today";
  if (index == 1) return "Tomorrow";
  const LocalParts day = localParts(localDayAt(nowMs, index, 12, 0));
  return std::string(kShortDays[day.weekday]) + " " + std::to_string(day.day);
}

std::string ScheduleTimePage::hourWords(std::int64_t atMs) {
  const int hour = localParts(atMs).hour;
  return std::to_string(hour % 12 == 0 ? 12 : hour % 12) + (hour >= 12 ? " PM" : " AM");
}

std::unique_ptr<ui::StateBase> ScheduleTimePage::createState() const {
  return std::make_unique<ScheduleTimePageState>();
}

void pickScheduleTime(ui::BuildContext& context, std::optional<std::int64_t> from,
                      std::function<void(std::optional<std::int64_t>)> done, base::Clock* clock) {
  auto* nav = ui::Navigator::maybeOf(context);
  if (!nav) {
    if (done) done(std::nullopt);
    return;
  }
  // The answer is told once, as the page goes, whichever way it goes.
  auto picked = std::make_shared<std::optional<std::int64_t>>();
  std::shared_ptr<ui::PageRoute> route;
  auto page = make<ScheduleTimePage>(from, [picked, nav](std::int64_t at) {
    *picked = at;
    nav->pop();
  });
  page->clock = clock;
  route = core::pushOn(*nav, context, [page](ui::BuildContext&) -> ui::Child { return page; });
  route->onPopped = [picked, done] {
    if (done) done(*picked);
  };
}

}  // namespace doviridaz

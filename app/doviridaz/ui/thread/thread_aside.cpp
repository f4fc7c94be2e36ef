#include "app/doviridaz/ui/thread/thread_aside.h"

#include <algorithm>

#include "app/core/shell/app_shell.h"
#include "app/core/shell/icon_tap.h"
#include "app/core/shell/pane_root.h"
#include "app/core/shell/when_texts.h"
#include "app/doviridaz/ui/thread/bubble_parts.h"
#include "app/doviridaz/ui/thread/chat_list_view.h"
#include "base/clock.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using vendrel::make;

ThreadPlace threadPlace(bool inShell, bool shellWide, bool paneRoot, double windowWidth) {
  bool wide = inShell ? shellWide : windowWidth >= 640;
  if (!wide) return ThreadPlace::page;
  if (inShell && paneRoot) return ThreadPlace::aside;
  return ThreadPlace::beside;
}

ThreadPlace threadPlaceOf(ui::BuildContext& context) {
  bool inShell = core::AppShell::maybeOf(context) != nullptr;
  bool wide = inShell && core::AppShell::wideOf(context);
  bool pane = context.read<core::PaneRoot>() != nullptr;
  return threadPlace(inShell, wide, pane, ui::MediaData::of(context).size.width);
}

std::string threadCountText(int count) {
  if (count <= 0) return "No replies yet";
  if (count == 1) return "1 reply";
  return std::to_string(count) + " replies";
}

std::string ago(std::int64_t time, std::optional<std::int64_t> now) {
  std::int64_t at = now.value_or(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
  std::int64_t gone = at - time;
  constexpr std::int64_t minute = 60'000'000, hour = 60 * minute, day = 24 * hour;
  if (gone < minute) return "now";
  if (gone < hour) return std::to_string(gone / minute) + "m";
  if (gone < day) return std::to_string(gone / hour) + "h";
  if (gone / day < 7) return std::to_string(gone / day) + "d";
  return core::when::dayHeading(time, at);
}

double threadPanelWidth(double available) {
  return std::clamp(available * 0.4, 300.0, 420.0);
}

ui::Child ThreadAside::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  const auto& media = ui::MediaData::of(context);
  ui::Color ink = vendrel::toUi(tokens.color("app-ink")), ink3 = vendrel::toUi(tokens.color("app-ink-3"));
  auto name = make<ui::Text>(title, parts::text(context, "sm", "regular", ink3));
  name->options.maxLines = 1;
  name->options.ellipsis = true;
  auto close = make<core::IconTap>("x", "Close the thread", onClose, 20);
  close->key = ui::Key("thread-panel-close");
  auto header = make<ui::Row>(
      ui::Children{parts::icon("message-square", 16, ink3), make<ui::SizedBox>(tokens.space(2), 0),
                   make<ui::Text>("Thread", parts::text(context, "md", "semibold", ink)),
                   make<ui::SizedBox>(tokens.space(2), 0), make<ui::Expanded>(name), close});
  double hairline = tokens.lenOf("var(--vendrel-hairline, 1px)");
  auto column = make<ui::Column>(
      ui::Children{make<ui::Padding>(ui::EdgeInsets{tokens.space(4), media.padding.top + tokens.space(2),
                                                    tokens.space(1), tokens.space(2)},
                                     header),
                   make<ui::SizedBox>(ui::kInfinity, hairline,
                                      make<ui::ColoredBox>(vendrel::toUi(tokens.color("app-rule")))),
                   make<ui::Expanded>(content)});
  column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  ui::SemanticsProperties s;
  s.role = ui::SemanticsRole::group;
  s.label = "Thread";
  return make<ui::Semantics>(s, make<ui::ColoredBox>(vendrel::toUi(tokens.color("vendrel-bg")), column));
}

ui::Size BesideThread::layout(ui::RenderElement& self, const ui::Constraints& c) const {
  ui::Size room = c.biggest();
  if (room.width < 600) {
    self.child(1).layout(ui::Constraints::tight(room));
    self.child(1).setOffset({0, 0});
    self.child(0).layout(ui::Constraints::tight({0, room.height}));
    return room;
  }
  double panel = threadPanelWidth(room.width);
  double chat = room.width - panel - 1;
  self.child(0).layout(ui::Constraints::tight({chat, room.height}));
  self.child(0).setOffset({0, 0});
  self.child(1).layout(ui::Constraints::tight({panel, room.height}));
  self.child(1).setOffset({chat + 1, 0});
  return room;
}

void BesideThread::paint(ui::RenderElement& self, ui::Canvas& canvas, ui::Offset origin) const {
  if (self.size().width >= 600) {
    double at = self.child(1).offset().x - 1;
    canvas.save();
    cairo_t* cr = canvas.cairo();
    cairo_set_source_rgba(cr, rule.r, rule.g, rule.b, rule.a);
    cairo_rectangle(cr, origin.x + at, origin.y, 1, self.size().height);
    cairo_fill(cr);
    canvas.restore();
  }
  self.paintChildren(canvas, origin);
}

bool BesideThread::showsChild(const ui::RenderElement& self, const ui::Element& child) const {
  return self.size().width >= 600 || &child == &self.child(1);
}

ui::Child ThreadList::build(ui::BuildContext&) const {
  auto kids = std::make_shared<ui::Children>(children);
  int n = static_cast<int>(kids->size());
  auto list = make<ChatListView>(
      *controller, listKey, n, [kids, n](int i) { return (*kids)[n - 1 - i]; },
      // Counted from the oldest, a row keeps its key as newer replies arrive below it.
      [n](int i) { return "#" + std::to_string(n - 1 - i); });
  list->padding = padding;
  list->pinTop = true;
  list->label = "Thread";
  return list;
}

void ThreadList::follow(ChatScrollController& controller, ui::UiRoot& root, std::weak_ptr<int> owner) {
  ChatScrollController* c = &controller;
  root.addPostFrameCallback([owner, c] {
    if (owner.expired() || !c->hasPixels()) return;
    if (c->pixels() > 0) c->animateTo(0, ui::ms(180), ui::Curve::easeOut());
  });
}

bool ThreadList::atFoot(const ChatScrollController& controller) {
  return !controller.hasPixels() || controller.pixels() < 80;
}

ui::Child ThreadCount::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  auto rule = make<ui::SizedBox>(std::nullopt, tokens.lenOf("var(--vendrel-hairline, 1px)"),
                                 make<ui::ColoredBox>(vendrel::toUi(tokens.color("app-rule"))));
  auto row = make<ui::Row>(ui::Children{
      make<ui::Text>(threadCountText(count),
                     parts::text(context, "xs", "bold", vendrel::toUi(tokens.color("app-ink-3")))),
      make<ui::SizedBox>(tokens.space(2), 0), make<ui::Expanded>(rule)});
  return make<ui::Padding>(ui::EdgeInsets::symmetric(0, tokens.space(3)), row);
}

std::string ThreadLine::oneLine(const std::string& words) {
  std::string out = words;
  for (auto& ch : out)
    if (ch == '\n' || ch == '\r') ch = ' ';
  auto first = out.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  auto last = out.find_last_not_of(" \t");
  return out.substr(first, last - first + 1);
}

ui::Child ThreadLine::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  ui::Color accent = vendrel::toUi(tokens.color("app-accent"));
  ui::Color ink = vendrel::toUi(tokens.color("app-ink")), ink2 = vendrel::toUi(tokens.color("app-ink-2")),
            ink3 = vendrel::toUi(tokens.color("app-ink-3"));
  std::string countText = count == 1 ? "1 reply" : std::to_string(count) + " replies";
  std::string newest = oneLine(words);
  bool isOpen = open;
  double radius = tokens.radius("md");
  double hairline = tokens.lenOf("var(--vendrel-hairline, 1px)");
  auto paper2 = vendrel::toUi(tokens.color("app-paper-2")),
       paper3 = vendrel::toUi(tokens.color("app-paper-3")), rule = vendrel::toUi(tokens.color("app-rule"));
  double s1 = tokens.space(1), s2 = tokens.space(2), s3 = tokens.space(3);
  double faceSide = tokens.lenOf("1.25rem");
  auto faceView = face ? face(faceSide) : nullptr;
  std::string whoText = who;
  std::string when_ = ago(when, now);
  auto card = make<vendrel::VendrelPressable>([=](ui::BuildContext& ctx,
                                                  const vendrel::PressState& s) -> ui::Child {
    auto count_ = make<ui::Text>(countText, parts::text(ctx, "xs", "bold", accent));
    count_->key = ui::Key("thread-count");
    auto top = make<ui::Row>(ui::Children{make<ThreadMark>(accent, 15), make<ui::SizedBox>(s1, 0), count_,
                                          make<ui::SizedBox>(s2, 0),
                                          make<ui::Text>(when_, parts::text(ctx, "xs", "regular", ink3))});
    top->mainAxisSize = ui::MainAxisSize::min;
    auto whoView = make<ui::Text>(whoText, parts::text(ctx, "sm", "bold", ink));
    whoView->options.maxLines = 1;
    whoView->key = ui::Key("thread-who");
    ui::Children bottom;
    if (faceView) {
      bottom.push_back(faceView);
      bottom.push_back(make<ui::SizedBox>(s2, 0));
    }
    bottom.push_back(whoView);
    if (!newest.empty()) {
      auto wordsView = make<ui::Text>(newest, parts::text(ctx, "sm", "regular", ink2));
      wordsView->options.maxLines = 1;
      wordsView->options.ellipsis = true;
      wordsView->key = ui::Key("thread-words");
      bottom.push_back(make<ui::SizedBox>(s2, 0));
      bottom.push_back(make<ui::Flexible>(wordsView));
    }
    auto bottomRow = make<ui::Row>(std::move(bottom));
    bottomRow->mainAxisSize = ui::MainAxisSize::min;
    auto lines = make<ui::Column>(ui::Children{top, make<ui::SizedBox>(0, s1), bottomRow});
    lines->crossAxisAlignment = ui::CrossAxisAlignment::start;
    lines->mainAxisSize = ui::MainAxisSize::min;
    ui::BoxDecoration accentBar;
    accentBar.fill = ui::Brush(accent);
    accentBar.radius = ui::Radius::all(1);
    auto inner = make<ui::Row>(ui::Children{make<ui::SizedBox>(2.0, 36.0, make<ui::DecoratedBox>(accentBar)),
                                            make<ui::SizedBox>(s2, 0), make<ui::Flexible>(lines)});
    inner->mainAxisSize = ui::MainAxisSize::min;
    ui::BoxDecoration box;
    box.fill = ui::Brush(isOpen || s.pressed || s.hovered ? paper3 : paper2);
    box.radius = ui::Radius::all(radius);
    box.borderColor = isOpen ? accent : rule;
    box.borderWidth = isOpen ? 1 : hairline;
    auto decorated = make<ui::DecoratedBox>(box, make<ui::Padding>(ui::EdgeInsets::symmetric(s3, s2), inner));
    decorated->key = ui::Key("thread-card");
    return decorated;
  });
  card->onTap = onOpen;
  card->semanticLabel = "Open the thread, " + countText + ", the newest from " + who;
  auto limited = make<ui::ConstrainedBox>(ui::Constraints{0, 420, 0, ui::kInfinity}, card);
  ui::EdgeInsets pad = mine ? ui::EdgeInsets{0, s1, indent, s1} : ui::EdgeInsets{indent, s1, 0, s1};
  auto placed = make<ui::Align>(mine ? ui::Alignment::bottomRight() : ui::Alignment::topLeft(), limited);
  return make<ui::Padding>(pad, placed);
}

ui::Child ThreadMark::build(ui::BuildContext&) const {
  double icon = 0.85 * size;
  auto back = make<ui::Positioned>(make<ui::Opacity>(0.55, parts::icon("message-square", icon, color)));
  back->top = 0;
  back->right = 0;
  auto front = make<ui::Positioned>(parts::icon("message-square", icon, color));
  front->bottom = 0;
  front->left = 0;
  return make<ui::SizedBox>(1.25 * size, 1.15 * size, make<ui::Stack>(ui::Children{back, front}));
}

}  // namespace doviridaz

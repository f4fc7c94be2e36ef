#include "app/doviridaz/ui/conversations/conversation_row.h"

#include <cmath>

#include "app/core/shell/dialup_colors.h"
#include "app/core/state/ink_overrides.h"
#include "app/doviridaz/message/message_format.h"
#include "app/doviridaz/message/reactions.h"
#include "app/doviridaz/message/utf16.h"
#include "app/doviridaz/ui/conversations/list_when.h"
#include "app/doviridaz/ui/parts/avatar.h"
#include "app/doviridaz/ui/parts/token_text.h"
#include "app/settings/kit/app_colors.h"
#include "base/text.h"
#include "corvel_icons/src/lucide_icon.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using vendrel::make;

namespace {

std::string oneLine(std::string text) {
  for (auto& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

ui::Child oneLineText(std::string text, ui::TextStyle style, int lines = 1) {
  auto t = make<ui::Text>(std::move(text), std::move(style));
  t->options.maxLines = lines;
  t->options.ellipsis = true;
  return t;
}

ui::Child icon(const char* name, double size, vendrel::Color color) {
  const auto* found = corvel_icons::findLucideIcon(name);
  if (!found) return make<ui::SizedBox>(size, size);
  auto view = make<vendrel::AppIcon>(*found, size);
  view->color = color;
  return view;
}

// The people's face; a row without people (a space, an outside chat) shows its title's.
ui::Child faceOf(const core::Conversation& c, double side, bool inList) {
  std::vector<core::Person> people = c.people;
  if (people.empty()) people.push_back(core::Person{"", c.title(), {}, {}});
  auto avatar = make<Avatar>(std::move(people), side);
  avatar->inList = inList;
  // The row itself reads the title.
  return make<ui::ExcludeSemantics>(avatar);
}

ui::Child selectionCheck(const vendrel::Tokens& tokens, bool selected, double side) {
  ui::BoxDecoration circle;
  circle.radius = ui::Radius::all(side / 2);
  if (selected) {
    circle.fill = ui::Brush(vendrel::toUi(settings::AppColors::chosen(tokens)));
    return make<ui::SizedBox>(
        side, side,
        make<ui::DecoratedBox>(circle, make<ui::Center>(icon("check", side * 0.5, tokens.colorOf("#fff")))));
  }
  circle.borderColor = vendrel::toUi(tokens.color("app-ink-4"));
  circle.borderWidth = 2;
  return make<ui::SizedBox>(side, side, make<ui::DecoratedBox>(circle));
}

}  // namespace

ConversationRow::Preview ConversationRow::previewOf(const core::Conversation& c,
                                                    const std::optional<std::string>& summary) {
  if (c.draft && !base::trimmed(*c.draft).empty()) return {"Draft: ", oneLine(*c.draft), false};
  if (c.error) return {"", "Not sent", false};
  if (summary) return {"", *summary, true};
  return {"", snippetPreview(c.snippet), false};
}

std::string ConversationRow::snippetPreview(const std::string& snippet) {
  if (auto reaction = reactionSnippet(snippet)) return oneLine(*reaction);
  // A reply shows its own words, and markup is dropped: a list row draws no formatting.
  const std::string words = core::replyShown(snippet);
  return oneLine(toUtf8(MessageFormat::plain(toUtf16(words))));
}

std::string ConversationRow::badgeText(std::optional<int> count, bool mentioned) {
  std::string number;
  if (count && *count > 0) number = *count > 99 ? "99+" : std::to_string(*count);
  return (mentioned ? "@" : "") + number;
}

std::string ConversationRow::dialupSuffix(std::optional<int> count, bool mentioned) {
  const bool counted = count && *count >= 1;
  if (!counted) return mentioned ? " (@)" : " (new)";
  return std::string(" (") + (mentioned ? "@" : "") + std::to_string(*count) + ")";
}

ui::Child ConversationRow::dialup(const vendrel::Tokens& tokens) const {
  const core::Conversation& c = conversation;
  const auto colors = core::DialupColors::of(tokens);
  const bool lit = selected;
  const ui::Color ink = lit ? colors.onHighlight : colors.ink;
  const ui::Color ink3 = lit ? colors.onHighlight : colors.ink3;
  const auto danger = vendrel::toUi(settings::AppColors::danger(tokens));
  auto styled = [&](double size, const std::string& weight, ui::Color color, bool italic = false) {
    vendrel::TextOptions options;
    options.weight = weight;
    auto style = vendrel::toUi(tokens.textAt(size, options));
    style.color = color;
    if (italic) style.style = ui::FontStyle::italic;
    return style;
  };
  auto mark = [&](const char* name, ui::Color color) -> ui::Child {
    const auto* found = corvel_icons::findLucideIcon(name);
    if (!found) return make<ui::SizedBox>(13.0, 13.0);
    auto view = make<vendrel::AppIcon>(*found, 13);
    view->color = vendrel::Color{color.r, color.g, color.b, color.a};
    return make<ui::Padding>(ui::EdgeInsets{4, 0, 0, 0}, view);
  };

  ui::Child face;
  if (selecting) {
    ui::BoxDecoration well;
    well.fill = ui::Brush(colors.paper);
    well.borderColor = colors.bevelLo;
    well.borderWidth = 2;
    ui::Child check =
        selected ? icon("check", 14, tokens.color("app-ink")) : ui::Child(make<ui::SizedBox>(14.0, 14.0));
    face = make<ui::SizedBox>(24.0, 24.0,
                              make<ui::Center>(make<ui::SizedBox>(
                                  20.0, 20.0, make<ui::DecoratedBox>(well, make<ui::Center>(check)))));
  } else {
    face = faceOf(c, 24, true);
  }

  ui::Children titleLine;
  std::string name = c.title();
  if (c.unread) name += dialupSuffix(unreadCount, mentioned);
  auto title = make<ui::Text>(name, styled(16, c.unread ? "bold" : "regular", ink));
  title->options.maxLines = 1;
  title->options.ellipsis = true;
  titleLine.push_back(make<ui::Flexible>(title));
  if (c.encrypted) titleLine.push_back(mark("lock", ink3));
  if (c.pinned) titleLine.push_back(mark("pin", ink3));
  if (c.muted) titleLine.push_back(mark("bell-off", ink3));
  if (c.blocked) titleLine.push_back(mark("ban", danger));
  ui::Children titleEnds{make<ui::Expanded>(make<ui::Row>(titleLine))};
  if (inVoice && *inVoice > 0) {
    const auto online = vendrel::toUi(settings::AppColors::online(tokens));
    titleEnds.push_back(mark("headphones", online));
    titleEnds.push_back(make<ui::Text>(" " + std::to_string(*inVoice), styled(12, "bold", online)));
  } else if (showTime) {
    titleEnds.push_back(make<ui::Text>(listWhen(c.date, now), styled(12, "regular", ink3)));
  }

  // The preview: a draft, else a summary (never beside a failed send), else "Not sent", else the snippet.
  ui::Children previewLine;
  auto previewStyle = styled(15, "regular", ink3);
  previewStyle.height = 1.3;
  if (c.draft && !base::trimmed(*c.draft).empty()) {
    auto lead = previewStyle;
    lead.color = danger;
    previewLine.push_back(make<ui::Text>("Draft: ", lead));
    previewLine.push_back(make<ui::Flexible>(oneLineText(oneLine(*c.draft), previewStyle)));
  } else if (summary && !c.error) {
    auto italic = previewStyle;
    italic.style = ui::FontStyle::italic;
    previewLine.push_back(make<ui::Flexible>(oneLineText("» " + *summary, italic)));
  } else if (c.error) {
    auto failed = previewStyle;
    failed.color = danger;
    previewLine.push_back(make<ui::Text>("Not sent", failed));
  } else {
    previewLine.push_back(make<ui::Flexible>(oneLineText(snippetPreview(c.snippet), previewStyle)));
  }

  auto texts = make<ui::Column>(ui::Children{make<ui::Row>(titleEnds), make<ui::Row>(previewLine)});
  texts->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  texts->mainAxisSize = ui::MainAxisSize::min;
  auto content =
      make<ui::Row>(ui::Children{face, make<ui::SizedBox>(8.0, std::nullopt), make<ui::Expanded>(texts)});
  content->crossAxisAlignment = ui::CrossAxisAlignment::start;

  const auto highlight = colors.highlight;
  const auto pressedFill = vendrel::toUi(tokens.color("app-paper-3"));
  const auto rule = vendrel::toUi(tokens.color("app-rule"));
  auto pressable =
      make<vendrel::VendrelPressable>([content, lit, highlight, pressedFill, rule](
                                          ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
        ui::BoxDecoration ground;
        if (lit)
          ground.fill = ui::Brush(highlight);
        else if (press.pressed)
          ground.fill = ui::Brush(pressedFill);
        auto row =
            make<ui::DecoratedBox>(ground, make<ui::Padding>(ui::EdgeInsets::symmetric(8, 6), content));
        ui::BoxDecoration line;
        line.fill = ui::Brush(rule);
        auto below = make<ui::SizedBox>(std::nullopt, 1.0, make<ui::DecoratedBox>(line));
        auto column = make<ui::Column>(ui::Children{row, below});
        column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
        column->mainAxisSize = ui::MainAxisSize::min;
        return column;
      });
  pressable->onTap = onTap;
  pressable->onMenu = onSecondaryTap ? onSecondaryTap : onLongPress;
  if (selecting) pressable->semanticLabel = c.title() + ", " + (selected ? "selected" : "not selected");
  return pressable;
}

ui::Child ConversationRow::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  if (core::isBevelChrome(tokens)) return dialup(tokens);
  const core::Conversation& c = conversation;
  const std::string title = c.title();
  const double faceSide = tokens.lenOf("3rem");
  const double gap = tokens.space(2);
  const auto ink = tokens.color("app-ink");
  const auto ink2 = tokens.color("app-ink-2");
  const auto ink3 = tokens.color("app-ink-3");
  const auto danger = settings::AppColors::danger(tokens);

  auto face = selecting ? selectionCheck(tokens, selected, faceSide) : faceOf(c, faceSide, true);

  ui::Children titleLine;
  titleLine.push_back(make<ui::Flexible>(
      oneLineText(title, tokenText(tokens, tokens.fontSize("md"), c.unread ? "bold" : "semibold", ink))));
  auto mark = [&](const char* name, vendrel::Color color) {
    titleLine.push_back(make<ui::SizedBox>(4.0, std::nullopt));
    titleLine.push_back(icon(name, 13, color));
  };
  if (c.encrypted) mark("lock", ink3);
  if (c.pinned) mark("pin", ink3);
  if (c.muted) mark("bell-off", ink3);
  if (c.blocked) mark("ban", danger);
  ui::Children trailing;
  if (inVoice && *inVoice > 0) {
    auto online = settings::AppColors::online(tokens);
    trailing.push_back(icon("headphones", 13, online));
    trailing.push_back(make<ui::Text>(" " + std::to_string(*inVoice),
                                      tokenText(tokens, tokens.fontSize("xs"), "semibold", online)));
  } else if (showTime) {
    trailing.push_back(make<ui::Text>(
        listWhen(c.date, now),
        tokenText(tokens, tokens.fontSize("xs"), c.unread ? "semibold" : "regular", c.unread ? ink : ink3)));
  }

  const auto preview = previewOf(c, summary);
  ui::Children previewLine;
  if (c.error) {
    previewLine.push_back(icon("circle-alert", 14, danger));
    previewLine.push_back(make<ui::SizedBox>(4.0, std::nullopt));
  }
  if (preview.summary) {
    previewLine.push_back(icon("sparkles", 14, ink2));
    previewLine.push_back(make<ui::SizedBox>(4.0, std::nullopt));
  }
  const double small = tokens.fontSize("sm");
  if (!preview.lead.empty())
    previewLine.push_back(make<ui::Text>(preview.lead, tokenText(tokens, small, "medium", danger)));
  previewLine.push_back(make<ui::Expanded>(oneLineText(
      preview.text, tokenText(tokens, small, c.unread ? "medium" : "regular", c.unread ? ink : ink2), 2)));
  if (c.unread) {
    auto unread = settings::AppColors::unread(tokens);
    std::string badge = badgeText(unreadCount, mentioned);
    ui::BoxDecoration pill;
    pill.fill = ui::Brush(vendrel::toUi(unread));
    if (badge.empty()) {
      double dot = tokens.lenOf("0.75rem");
      pill.radius = ui::Radius::all(dot / 2);
      previewLine.push_back(make<ui::SizedBox>(dot, dot, make<ui::DecoratedBox>(pill)));
    } else {
      double side = tokens.lenOf("1.375rem");
      pill.radius = ui::Radius::all(side / 2);
      auto label =
          make<ui::Center>(make<ui::Text>(badge, tokenText(tokens, 13, "bold", tokens.colorOf("#fff"))));
      previewLine.push_back(make<ui::ConstrainedBox>(
          ui::Constraints{side, INFINITY, side, side},
          make<ui::DecoratedBox>(pill, make<ui::Padding>(ui::EdgeInsets{6, 0, 6, 0}, label))));
    }
  }

  ui::Children titleParts{make<ui::Expanded>(make<ui::Row>(titleLine))};
  for (auto& part : trailing)
    titleParts.push_back(part);
  auto titleRow = make<ui::Row>(titleParts);
  auto previewRow = make<ui::Row>(previewLine);
  previewRow->crossAxisAlignment = ui::CrossAxisAlignment::center;
  auto texts = make<ui::Column>(ui::Children{titleRow, make<ui::SizedBox>(std::nullopt, 2.0), previewRow});
  texts->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  texts->mainAxisSize = ui::MainAxisSize::min;
  auto content = make<ui::Row>(
      ui::Children{face, make<ui::SizedBox>(gap * 1.5, std::nullopt), make<ui::Expanded>(texts)});

  const bool isSelected = selected;
  const double radius = tokens.lenOf("1rem");
  const double pad = tokens.space(3);
  const auto paper2 = vendrel::toUi(tokens.color("app-paper-2"));
  const auto paper3 = vendrel::toUi(tokens.color("app-paper-3"));
  const auto rim = vendrel::toUi(ink);
  auto pressable =
      make<vendrel::VendrelPressable>([content, isSelected, radius, pad, paper2, paper3, rim](
                                          ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
        ui::BoxDecoration card;
        card.fill = ui::Brush(press.pressed ? paper3 : paper2);
        card.radius = ui::Radius::all(radius);
        if (isSelected) {
          card.borderColor = rim;
          card.borderWidth = 2;
        }
        return make<ui::DecoratedBox>(card, make<ui::Padding>(ui::EdgeInsets::all(pad), content));
      });
  pressable->onTap = onTap;
  pressable->onMenu = onSecondaryTap ? onSecondaryTap : onLongPress;
  if (selecting) pressable->semanticLabel = title + ", " + (selected ? "selected" : "not selected");
  return make<ui::Padding>(
      ui::EdgeInsets{tokens.space(2), tokens.lenOf("0.1875rem"), tokens.space(2), tokens.lenOf("0.1875rem")},
      pressable);
}

}  // namespace doviridaz

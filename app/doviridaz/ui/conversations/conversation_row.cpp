#include "app/doviridaz/ui/conversations/conversation_row.h"

#include <cmath>

#include "app/doviridaz/message/message_format.h"
#include "app/doviridaz/message/reactions.h"
#include "app/doviridaz/message/utf16.h"
#include "app/doviridaz/ui/conversations/list_when.h"
#include "app/settings/kit/app_colors.h"
#include "base/text.h"
#include "corvel_icons/src/lucide_icon.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer_components.h"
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

ui::TextStyle textOf(const vendrel::Tokens& tokens, double size, const std::string& weight,
                     vendrel::Color color) {
  vendrel::TextOptions options;
  options.weight = weight;
  options.color = color;
  auto style = vendrel::toUi(tokens.textAt(size, options));
  style.color = vendrel::toUi(color);
  return style;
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

std::string initialsOf(const std::string& title) {
  std::string out;
  bool start = true;
  for (unsigned char c : title) {
    if (c == ' ' || c == ',') {
      start = true;
      continue;
    }
    if (start && out.size() < 2 && std::isalnum(c)) out += static_cast<char>(std::toupper(c));
    start = false;
  }
  return out.empty() ? "?" : out;
}

// The people's face until the avatar service draws photos: initials on a colour of their own.
ui::Child faceOf(const vendrel::Tokens& tokens, const std::string& title, double side) {
  std::size_t hash = std::hash<std::string>{}(title);
  double hue = static_cast<double>(hash % 360);
  auto fill = tokens.colorOf("oklch(0.72 0.09 " + std::to_string(static_cast<int>(hue)) + ")");
  ui::BoxDecoration circle;
  circle.fill = ui::Brush(vendrel::toUi(fill));
  circle.radius = ui::Radius::all(side / 2);
  auto letters = textOf(tokens, side * 0.38, "semibold", tokens.colorOf("#ffffff"));
  return make<ui::SizedBox>(
      side, side,
      make<ui::DecoratedBox>(circle, make<ui::Center>(make<ui::Text>(initialsOf(title), letters))));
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

ui::Child ConversationRow::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  const core::Conversation& c = conversation;
  const std::string title = c.title();
  const double faceSide = tokens.lenOf("3rem");
  const double gap = tokens.space(2);
  const auto ink = tokens.color("app-ink");
  const auto ink2 = tokens.color("app-ink-2");
  const auto ink3 = tokens.color("app-ink-3");
  const auto danger = settings::AppColors::danger(tokens);

  auto face = selecting ? selectionCheck(tokens, selected, faceSide) : faceOf(tokens, title, faceSide);

  ui::Children titleLine;
  titleLine.push_back(make<ui::Flexible>(
      oneLineText(title, textOf(tokens, tokens.fontSize("md"), c.unread ? "bold" : "semibold", ink))));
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
                                      textOf(tokens, tokens.fontSize("xs"), "semibold", online)));
  } else if (showTime) {
    trailing.push_back(make<ui::Text>(
        listWhen(c.date, now),
        textOf(tokens, tokens.fontSize("xs"), c.unread ? "semibold" : "regular", c.unread ? ink : ink3)));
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
    previewLine.push_back(make<ui::Text>(preview.lead, textOf(tokens, small, "medium", danger)));
  previewLine.push_back(make<ui::Expanded>(oneLineText(
      preview.text, textOf(tokens, small, c.unread ? "medium" : "regular", c.unread ? ink : ink2), 2)));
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
          make<ui::Center>(make<ui::Text>(badge, textOf(tokens, 13, "bold", tokens.colorOf("#fff"))));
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

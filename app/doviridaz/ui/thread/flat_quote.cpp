#include "app/doviridaz/ui/thread/flat_quote.h"

#include <algorithm>

#include "app/doviridaz/message/message_format.h"
#include "app/doviridaz/message/utf16.h"
#include "app/doviridaz/ui/thread/bubble_parts.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using vendrel::make;

namespace {

// A quarter of an ellipse as one cubic, from the end of one side to the start of the next.
constexpr double kKappa = 0.5522847498;

// The ground, then the bar along the start side with its outer corners curved and its inner ones square.
void paintGround(ui::Canvas& canvas, ui::Size size, ui::Color tint, ui::Color bar, double radius, bool rtl) {
  const double w = size.width, h = size.height;
  if (w <= 0 || h <= 0) return;
  canvas.fillRRect({0, 0, w, h}, ui::Radius::all(radius), ui::Brush(tint));
  const double b = std::min(3.0, w);
  const double ry = std::min(radius, h / 2);
  const double rx = b;
  ui::Path path;
  if (!rtl) {
    path.moveTo(b, 0).lineTo(b, h).lineTo(rx, h);
    path.cubicTo(rx - rx * kKappa, h, 0, h - ry + ry * kKappa, 0, h - ry);
    path.lineTo(0, ry);
    path.cubicTo(0, ry - ry * kKappa, rx - rx * kKappa, 0, rx, 0);
  } else {
    path.moveTo(w - b, 0).lineTo(w - rx, 0);
    path.cubicTo(w - rx + rx * kKappa, 0, w, ry - ry * kKappa, w, ry);
    path.lineTo(w, h - ry);
    path.cubicTo(w, h - ry + ry * kKappa, w - rx + rx * kKappa, h, w - rx, h);
    path.lineTo(w - b, h);
  }
  path.close();
  canvas.fillPath(path, ui::Brush(bar));
}

}  // namespace

std::string FlatQuote::shownWords(const std::string& text) {
  return toUtf8(MessageFormat::plain(toUtf16(text)));
}

ui::Child FlatQuote::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  const ui::Color accent = vendrel::toUi(tokens.color("app-accent"));
  ui::Children lines;
  if (!name.empty()) {
    auto who = make<ui::Text>(name, parts::text(context, "xs", "semibold", accent));
    who->options.maxLines = 1;
    who->options.ellipsis = true;
    lines.push_back(who);
  }
  const std::string words = shownWords(text);
  if (!words.empty()) {
    auto said = make<ui::Text>(words, parts::text(context, "sm", "regular", parts::fade(color, 0.75)));
    said->options.maxLines = 2;
    said->options.ellipsis = true;
    lines.push_back(said);
  }
  auto column = make<ui::Column>(std::move(lines));
  column->mainAxisSize = ui::MainAxisSize::min;
  column->crossAxisAlignment = ui::CrossAxisAlignment::start;
  const double side = tokens.space(2);
  return make<QuoteGround>(parts::fade(color, 0.07), accent, 4, ui::EdgeInsets{side, 2, side, 2}, column);
}

ui::Child QuoteGround::build(ui::BuildContext& context) const {
  const bool rtl = vendrel::VendrelDirectionality::isRightToLeft(context);
  ui::EdgeInsets room = inset;
  (rtl ? room.right : room.left) += 3;
  const ui::Color t = tint, b = bar;
  const double r = radius;
  ui::Child out = make<ui::CustomPaint>(
      [t, b, r, rtl](ui::Canvas& canvas, ui::Size size) { paintGround(canvas, size, t, b, r, rtl); },
      make<ui::Padding>(room, child));
  if (margin) out = make<ui::Padding>(*margin, out);
  return out;
}

}  // namespace doviridaz

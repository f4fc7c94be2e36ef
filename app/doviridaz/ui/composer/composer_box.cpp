#include "app/doviridaz/ui/composer/composer_box.h"

#include <cmath>

#include "app/core/facade/sms.h"
#include "app/core/shell/hover_tip.h"
#include "app/core/shell/icon_tap.h"
#include "app/core/shell/nav_rail.h"
#include "app/core/shell/shell_ink.h"
#include "app/doviridaz/ui/composer/composer_keys.h"
#include "app/doviridaz/ui/composer/draft_runs.h"
#include "app/doviridaz/ui/composer/markdown_controller.h"
#include "engine/ui/editable_text.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/semantics.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using core::ShellInk;

namespace {

ui::Child gap(double width) {
  return std::make_shared<ui::SizedBox>(width, std::nullopt);
}

// Right click and long press on Send open the send-later menu.
ui::Child withSendMenu(ui::Child send, std::function<void()> onMenu) {
  ui::GestureCallbacks callbacks;
  callbacks.onLongPress = [onMenu](const ui::TapDetails&) { onMenu(); };
  callbacks.onSecondaryTap = onMenu;
  auto detector = std::make_shared<ui::GestureDetector>(callbacks, std::move(send));
  detector->key = ui::Key("composer-send-hold");
  return detector;
}

}  // namespace

ui::Child composerTap(const std::string& icon, const std::string& tip, std::function<void()> onTap,
                      const std::string& key, bool primary) {
  auto tap = std::make_shared<core::IconTap>(icon, tip, std::move(onTap), 19);
  tap->box = 36;  // 2.25rem
  tap->filled = primary;
  tap->key = ui::Key(key);
  return std::make_shared<core::HoverTip>(tip, tap);
}

ComposerButtons composerButtons(bool busy, const ComposerActions& a) {
  ComposerButtons out;
  ui::Child send = a.send ? a.send : composerTap("arrow-up", "Send", a.onSend, "composer-send", true);
  if (!a.send && a.onSendMenu && a.onSend) send = withSendMenu(send, a.onSendMenu);
  auto emoji = [&] { return composerTap("face-slightly-smiling", "Emoji", a.onEmoji, "composer-emoji"); };
  auto mic = [&] { return composerTap("mic", "Record a voice message", a.onRecord, "composer-mic"); };
  out.plus = composerTap("plus", "Add an attachment", a.onPlus, "composer-plus");
  out.idleTools = a.extra;
  if (a.emoji) out.idleTools.push_back(emoji());
  out.idleTools.push_back(composerTap("sticker", "Stickers", a.onStickers, "composer-stickers"));
  out.idleTools.push_back(gap(4));
  out.idleTools.push_back(busy ? send : mic());
  out.typingTools = a.extra;
  out.typingTools.push_back(mic());
  if (a.emoji) out.typingTools.push_back(emoji());
  out.typingTools.push_back(gap(4));
  out.typingTools.push_back(send);
  return out;
}

ui::TextStyle composerTextStyle(const vendrel::Tokens& tokens) {
  const ShellInk ink = ShellInk::of(tokens);
  ui::TextStyle style = ink.text("md", ink.ink);
  style.height = 1.3;
  return style;
}

ui::EdgeInsets composerFootPadding(const vendrel::Tokens& tokens, double bottom) {
  const ShellInk ink = ShellInk::of(tokens);
  const double step = ink.space(2);
  if (ink.bevel) return ui::EdgeInsets{step, step, step, step + bottom};
  const bool desktop = core::Sms::instance().calls().kind() != core::CallsKind::phoneChannel;
  const double pill = std::round(core::NavPill::inset(ink) * (desktop ? 0.8 : 1.0));
  return ui::EdgeInsets{step, step, step, pill + bottom};
}

ui::Child ComposerBox::build(ui::BuildContext& context) const {
  const ShellInk ink = ShellInk::of(context);
  const ui::Children& tools = typing ? typingTools : idleTools;
  ui::Children parts;
  if (lead) {
    parts.push_back(lead);
    parts.push_back(gap(ink.space(1)));
  } else {
    parts.push_back(gap(ink.space(3)));
  }
  parts.push_back(std::make_shared<ui::Expanded>(field));
  if (tools.empty()) {
    parts.push_back(gap(ink.space(3)));
  } else {
    auto row = std::make_shared<ui::Row>(tools);
    row->mainAxisSize = ui::MainAxisSize::min;
    row->crossAxisAlignment = ui::CrossAxisAlignment::end;
    row->key = ui::Key(typing ? "below" : "ends");
    parts.push_back(row);
  }
  auto row = std::make_shared<ui::Row>(parts);
  row->crossAxisAlignment = ui::CrossAxisAlignment::end;
  ui::BoxDecoration frame;
  frame.fill = fill.value_or(ink.paper2);
  frame.radius = ui::Radius::all(22);  // 1.375rem
  frame.borderColor = ink.rule;
  frame.borderWidth = ink.hairline;
  auto box = std::make_shared<ui::DecoratedBox>(
      frame, std::make_shared<ui::Padding>(ui::EdgeInsets::all(4), row));  // 0.25rem
  auto least =
      std::make_shared<ui::ConstrainedBox>(ui::Constraints{0, ui::kInfinity, 44, ui::kInfinity}, box);
  if (flush) return least;
  return std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(1), 0), least);
}

namespace {

class ComposerFieldState : public ui::State<ComposerField> {
 public:
  void initState() override {
    follow(*component().controller);
    shown_ = component().controller->text().empty();
  }
  void didUpdateComponent(const ComposerField& old) override {
    if (old.controller != component().controller) {
      leave(old.controller);
      follow(*component().controller);
    }
  }
  void dispose() override { leave(component().controller); }

  ui::Child build(ui::BuildContext& context) override {
    const auto& c = component();
    const ShellInk ink = ShellInk::of(context);
    const auto& tokens = vendrel::VendrelTheme::of(context);
    ui::TextStyle style = composerTextStyle(tokens);
    auto editable = std::make_shared<ui::EditableText>(*c.controller, *c.focusNode, style);
    editable->maxLines = 6;
    editable->minLines = 1;
    editable->cursorColor = ink.ink;
    editable->selectionColor = ui::Color{ink.accent.r, ink.accent.g, ink.accent.b, 0.3};
    editable->inputConfig.capitalization = ui::TextCapitalization::sentences;
    editable->onSubmitted = [this](const std::string&) {
      if (component().onSubmit) component().onSubmit();
    };
    editable->onKeyEvent = [this](const ui::KeyEvent& e) { return key(e); };
    if (c.onContextMenu) editable->onContextMenu = c.onContextMenu;
    // The input method's composing text lives in the field, not the draft: the field underlines it.
    editable->styledRuns = [this, style] {
      const auto& now = component();
      if (now.markdown) return draftRuns(now.markdown->buildTextSpan(style, false));
      return draftRuns(MarkdownController(*now.controller).buildTextSpan(style, false));
    };
    ui::Children layers;
    if (c.controller->text().empty()) {
      ui::TextStyle hint = style;
      hint.color = ink.ink3;
      layers.push_back(std::make_shared<ui::IgnorePointer>(true, std::make_shared<ui::Text>(c.hint, hint)));
    }
    ui::SemanticsProperties spoken;
    spoken.role = ui::SemanticsRole::textField;
    spoken.label = c.label;
    // Keyed, so the field keeps its element (its focus and caret) when the hint comes and goes.
    layers.push_back(ui::keyed("composer-editable", std::make_shared<ui::Semantics>(spoken, editable)));
    auto stack = std::make_shared<ui::Stack>(layers);
    auto field = std::make_shared<ui::ConstrainedBox>(
        ui::Constraints{0, ui::kInfinity, 36, ui::kInfinity},
        std::make_shared<ui::Align>(ui::Alignment{-1, 0},
                                    std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(0, 4.8), stack)));
    auto listener = std::make_shared<ui::Listener>(field);
    listener->behavior = ui::HitBehavior::translucent;
    listener->onDown = [this](const ui::PointerEvent& e) { downAt_ = e.position; };
    listener->onUp = [this](const ui::PointerEvent& e) {
      auto down = downAt_;
      downAt_.reset();
      if (down && (e.position - *down).distance() < 18) component().focusNode->requestFocus();
    };
    return listener;
  }

 private:
  // The draft's controller may go before the field does (the screen drops the draft first): it is let go
  // only while it still lives.
  void follow(ui::TextEditingController& controller) {
    followed_ = controller.life();
    listener_ = controller.addListener([this, alive = life()] {
      if (!alive.expired() && mounted()) setState();
    });
  }
  void leave(ui::TextEditingController* controller) {
    if (controller && !followed_.expired()) controller->removeListener(listener_);
    followed_.reset();
  }
  std::weak_ptr<int> followed_;
  ui::KeyResult key(const ui::KeyEvent& e) {
    const auto& c = component();
    if (c.onKey) {
      auto r = c.onKey(e);
      if (r != ui::KeyResult::ignored) return r;
    }
    if (e.type == ui::KeyType::up) return ui::KeyResult::ignored;
    if (e.key != ui::keys::enter && e.key != ui::keys::kpEnter) return ui::KeyResult::ignored;
    if (e.modifiers & ui::kShift) {
      if (e.modifiers & (ui::kControl | ui::kAlt | ui::kMeta)) return ui::KeyResult::ignored;
      MarkdownController lines(*c.controller);
      return composerNewLineKey(e, lines);
    }
    if (!c.enterSends) return ui::KeyResult::ignored;
    if (c.onSubmit) c.onSubmit();
    return ui::KeyResult::handled;
  }

  int listener_ = 0;
  bool shown_ = true;
  std::optional<ui::Offset> downAt_;
};

}  // namespace

std::unique_ptr<ui::StateBase> ComposerField::createState() const {
  return std::make_unique<ComposerFieldState>();
}

}  // namespace doviridaz

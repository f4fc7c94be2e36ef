#include "app/settings/lock/pin_pad.h"

#include <algorithm>

#include "app/settings/kit/page_text.h"
#include "app/settings/kit/setting_row.h"
#include "app/settings/lock/lock_button.h"
#include "app/settings/lock/pin_hash.h"
#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace settings {

namespace ui = engine::ui;
using vendrel::make;

std::string pinDotsLabel(std::size_t typed) {
  return std::to_string(typed) + (typed == 1 ? " digit" : " digits") + " typed";
}

namespace {

constexpr const char* kDigits = "0123456789";

class PinPadState : public ui::State<PinPad> {
 public:
  void initState() override {
    node_.onKey = [this](ui::FocusNode&, const ui::KeyEvent& event) { return onKey(event); };
    // Digits can be typed at once: the pad asks for the focus once it is on screen.
    std::weak_ptr<int> life = this->life();
    root().addPostFrameCallback([this, life] {
      if (!life.expired() && mounted()) node_.requestFocus();
    });
  }

  ui::Child build(ui::BuildContext& context) override {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    const PinPad& pad = component();
    const double keySize = tokens.lenOf("4rem");
    const double keyGap = tokens.space(4);

    auto keyRow = [&](ui::Children keys) {
      auto row = make<ui::Row>(std::move(keys));
      row->mainAxisSize = ui::MainAxisSize::min;
      row->spacing = keyGap;
      return row;
    };
    ui::Child corner = pad.extra ? pad.extra : make<ui::SizedBox>(keySize, keySize);
    auto keys = make<ui::Column>(ui::Children{
        keyRow({digitKey(tokens, '1'), digitKey(tokens, '2'), digitKey(tokens, '3')}),
        keyRow({digitKey(tokens, '4'), digitKey(tokens, '5'), digitKey(tokens, '6')}),
        keyRow({digitKey(tokens, '7'), digitKey(tokens, '8'), digitKey(tokens, '9')}),
        keyRow({corner, digitKey(tokens, '0'), deleteKey(tokens)}),
    });
    keys->mainAxisSize = ui::MainAxisSize::min;
    keys->spacing = tokens.space(3);

    auto button = make<LockButton>(pad.label, pad.icon, true);
    if (pad.enabled && PinHash::valid(typed_)) button->onTap = [this] { handOver(); };
    button->width = 3 * keySize + 2 * keyGap;
    auto submit = ui::keyed("pin-submit", button);

    auto column =
        make<ui::Column>(ui::Children{dots(tokens), make<ui::SizedBox>(std::nullopt, tokens.space(5)), keys,
                                      make<ui::SizedBox>(std::nullopt, tokens.space(5)), submit});
    column->mainAxisSize = ui::MainAxisSize::min;
    auto focus = make<ui::Focus>(make<ui::Opacity>(pad.enabled ? 1.0 : 0.45, column), &node_);
    return focus;
  }

  const std::string& typed() const { return typed_; }

 private:
  ui::Child dots(const vendrel::Tokens& tokens) {
    const double across = tokens.lenOf("0.75rem");
    const double margin = tokens.len("vendrel-space-1");
    ui::Children row;
    const std::size_t shown = std::max<std::size_t>(4, typed_.size());
    for (std::size_t i = 0; i < shown; ++i) {
      ui::BoxDecoration dot;
      dot.radius = ui::Radius::all(across / 2);
      dot.borderWidth = 1.5;
      if (i < typed_.size()) {
        dot.fill = ui::Brush{uiColor(tokens, "app-ink")};
        dot.borderColor = uiColor(tokens, "app-ink");
      } else {
        dot.borderColor = uiColor(tokens, "app-ink-4");
      }
      row.push_back(make<ui::Padding>(ui::EdgeInsets{margin, 0, margin, 0},
                                      make<ui::SizedBox>(across, across, make<ui::DecoratedBox>(dot))));
    }
    auto line = make<ui::Row>(std::move(row));
    line->mainAxisSize = ui::MainAxisSize::min;
    ui::SemanticsProperties reading;
    reading.label = pinDotsLabel(typed_.size());
    reading.container = true;
    return ui::keyed(
        "pin-dots",
        make<ui::Semantics>(reading, make<ui::SizedBox>(std::nullopt, tokens.lenOf("1.5rem"),
                                                        make<ui::Center>(make<ui::ExcludeSemantics>(line)))));
  }

  ui::Child roundKey(const vendrel::Tokens& tokens, const std::string& key, const std::string& label,
                     std::function<void()> action,
                     std::function<ui::Child(const vendrel::PressState&)> face) {
    const double size = tokens.lenOf("4rem");
    auto pressable = make<vendrel::VendrelPressable>(
        [face, size](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
          return make<ui::SizedBox>(size, size, face(press));
        });
    if (component().enabled) pressable->onTap = std::move(action);
    pressable->semanticLabel = label;
    pressable->focusable = false;
    return ui::keyed(key, pressable);
  }

  ui::Child digitKey(const vendrel::Tokens& tokens, char digit) {
    const std::string text(1, digit);
    PageTextOptions options;
    options.color = tokens.color("app-ink");
    options.weight = "medium";
    const ui::TextStyle style = pageText(tokens, "xl", options);
    const ui::Color ground = uiColor(tokens, "app-paper-2");
    const ui::Color pressedGround = uiColor(tokens, "app-paper-3");
    const ui::Color rule = uiColor(tokens, "app-rule");
    const double size = tokens.lenOf("4rem");
    return roundKey(
        tokens, "pin-key-" + text, text, [this, digit] { addDigit(digit); },
        [=](const vendrel::PressState& press) -> ui::Child {
          ui::BoxDecoration look;
          look.radius = ui::Radius::all(size / 2);
          look.fill = ui::Brush{press.pressed ? pressedGround : ground};
          look.borderColor = rule;
          look.borderWidth = 1;
          return make<ui::DecoratedBox>(look, make<ui::Center>(make<ui::Text>(text, style)));
        });
  }

  ui::Child deleteKey(const vendrel::Tokens& tokens) {
    const vendrel::Color ink = tokens.color("app-ink-2");
    return roundKey(
        tokens, "pin-key-back", "Delete the last digit", [this] { dropDigit(); },
        [ink](const vendrel::PressState&) -> ui::Child {
          return make<ui::Center>(settingsIcon("arrow-left", 22, ink));
        });
  }

  void addDigit(char digit) {
    if (!component().enabled || typed_.size() >= PinPad::kMostDigits) return;
    setState([&] { typed_.push_back(digit); });
  }
  void dropDigit() {
    if (!component().enabled || typed_.empty()) return;
    setState([&] { typed_.pop_back(); });
  }
  void handOver() {
    if (!component().enabled || !PinHash::valid(typed_)) return;
    std::string pin = std::move(typed_);
    typed_.clear();
    setState();
    auto onPin = component().onPin;
    if (onPin) onPin(std::move(pin));
  }

  ui::KeyResult onKey(const ui::KeyEvent& event) {
    if (event.type == ui::KeyType::up) return ui::KeyResult::ignored;
    if (event.key == ui::keys::backspace) {
      dropDigit();
      return ui::KeyResult::handled;
    }
    if (event.key == ui::keys::enter || event.key == ui::keys::kpEnter) {
      handOver();
      return ui::KeyResult::handled;
    }
    if (event.text.size() == 1 && std::string_view(kDigits).find(event.text[0]) != std::string_view::npos) {
      addDigit(event.text[0]);
      return ui::KeyResult::handled;
    }
    return ui::KeyResult::ignored;
  }

  std::string typed_;
  ui::FocusNode node_{"pin pad"};
};

}  // namespace

std::unique_ptr<ui::StateBase> PinPad::createState() const {
  return std::make_unique<PinPadState>();
}

}  // namespace settings

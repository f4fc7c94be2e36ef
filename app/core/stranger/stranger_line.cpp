#include "app/core/stranger/stranger_line.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "app/core/facade/sms.h"
#include "app/core/shell/shell_ink.h"
#include "app/core/shell/show_choices.h"
#include "app/core/words/tr.h"
#include "app/core/words/words.h"
#include "engine/ui/layout.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/pressable.h"

namespace core {

namespace ui = engine::ui;

namespace {

// The banner may leave the screen while a call is out; its life token says whether its context is still
// there to show a toast in.
struct Asker {
  ui::BuildContext* context;
  std::weak_ptr<int> alive;
  bool here() const { return !alive.expired(); }
};

base::Task<void> save(Asker asker, std::string address) {
  bool saved = false;
  try {
    saved = co_await Sms::instance().addContact(std::move(address));
  } catch (const std::exception&) {
    // A contacts app that fails to answer is as good as none.
  }
  if (!saved && asker.here()) toast(*asker.context, "No contacts app to save it in");
}

base::Task<void> block(Asker asker, std::string address) {
  try {
    co_await Sms::instance().setBlocked(std::move(address), true);
    if (asker.here()) toast(*asker.context, "Blocked");
  } catch (const std::exception& failure) {
    if (asker.here())
      toast(*asker.context, Words::instance().say("Couldn't block:") + " " + failure.what(),
            vendrel::VendrelToastTone::danger);
  }
}

vendrel::Color kitColor(ui::Color c) {
  return vendrel::Color{c.r, c.g, c.b, c.a};
}

ui::Child button(const ShellInk& ink, const std::string& label, bool danger, std::function<void()> onTap) {
  auto pressable = std::make_shared<vendrel::VendrelPressable>(
      [ink, label, danger](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
        const ui::Color color = danger ? ink.danger : press.pressed ? ink.ink3 : ink.ink;
        auto text = std::make_shared<Tr>(label, ink.text("sm", color, "semibold"));
        text->maxLines = 1;
        ui::Child content =
            std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(2), ink.space(1)), text);
        return std::make_shared<vendrel::VendrelFocusRing>(press.focused, std::nullopt, 1, 2, std::nullopt,
                                                           content);
      });
  pressable->onTap = std::move(onTap);
  pressable->haptic = vendrel::HapticKind::light;
  pressable->semanticLabel = Words::instance().say(label);
  return ui::keyed("stranger-" + label, pressable);
}

class StrangerLineState : public ui::State<StrangerLine> {
 public:
  ui::Child build(ui::BuildContext& context) override;
};

}  // namespace

std::unique_ptr<ui::StateBase> StrangerLine::createState() const {
  return std::make_unique<StrangerLineState>();
}

StrangerLook strangerLook(const std::string& kind) {
  if (kind == "spam") return {"triangle-alert", "Not in your contacts \u00b7 likely spam", true};
  if (kind == "business") return {"receipt", "Not in your contacts \u00b7 looks like a business", false};
  return {"user-round", "Not in your contacts \u00b7 could be someone you know", false};
}

ui::Child StrangerLineState::build(ui::BuildContext& context) {
  const StrangerLine& line = component();
  const ShellInk ink = ShellInk::of(context);
  const StrangerLook look = strangerLook(line.kind);
  const Asker asker{&context, life()};

  auto icon = std::make_shared<vendrel::AppIcon>(iconNamed(look.icon), 16);
  icon->strokeWidth = 2.2;
  icon->filled = false;
  icon->color = kitColor(look.danger ? ink.danger : ink.ink2);

  auto text = std::make_shared<Tr>(look.text, ink.text("xs", ink.ink2, "medium"));
  text->maxLines = 2;
  text->ellipsis = true;

  const std::string number = line.address;
  ui::Children cells{
      icon,
      std::make_shared<ui::SizedBox>(ink.space(2), 0, nullptr),
      std::make_shared<ui::Expanded>(text),
      button(ink, "Save", false, [asker, number] { save(asker, number); }),
      button(ink, "Block", true, [asker, number] { block(asker, number); }),
      button(ink, "Not now", false,
             [notNow = line.onNotNow] {
               if (notNow) notNow();
             }),
  };
  // The row reads from the start of the line, so right-to-left languages see it mirrored.
  const bool rtl = vendrel::VendrelDirectionality::isRightToLeft(context);
  if (rtl) std::reverse(cells.begin(), cells.end());
  auto row = std::make_shared<ui::Row>(std::move(cells));

  ui::BoxDecoration box;
  box.fill = ink.paper2;
  box.radius = ui::Radius::all(ink.tokens->radius("lg"));
  box.borderColor = ink.rule;
  box.borderWidth = 1;
  auto banner = std::make_shared<ui::DecoratedBox>(
      box, std::make_shared<ui::Padding>(
               rtl ? ui::EdgeInsets{ink.space(1), ink.space(2), ink.space(3), ink.space(2)}
                   : ui::EdgeInsets{ink.space(3), ink.space(2), ink.space(1), ink.space(2)},
               row));
  return std::make_shared<ui::Padding>(ui::EdgeInsets{ink.space(3), ink.space(2), ink.space(3), 0}, banner);
}

}  // namespace core

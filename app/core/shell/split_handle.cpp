#include "app/core/shell/split_handle.h"

#include <optional>

#include "app/core/shell/shell_ink.h"
#include "app/core/words/words.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/semantics.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace core {

namespace ui = engine::ui;

namespace {

bool touch(ui::BuildContext& context) {
  const auto& attrs = vendrel::VendrelTheme::of(context).attrs();
  auto platform = attrs.find("platform");
  return platform == attrs.end() || platform->second != "desktop";
}

class SplitHandleState : public ui::State<SplitHandle> {
 public:
  ui::Child build(ui::BuildContext& context) override {
    const SplitHandle& handle = component();
    const ShellInk ink = ShellInk::of(context);
    const bool onTouch = touch(context);
    const bool lit = hovered_ || dragging_;
    const bool rtl = vendrel::VendrelDirectionality::isRightToLeft(context);
    const double thin = onTouch ? 6 : 4;
    ui::BoxDecoration grip;
    grip.fill = lit ? ink.accent.withAlpha(ink.accent.a * (dragging_ ? 1 : 0.8)) : ink.ink4;
    grip.radius = ui::Radius::all(3);
    if (onTouch) {
      grip.borderColor = ink.bg;
      grip.borderWidth = 1.5;
    }
    ui::Child bar = std::make_shared<ui::SizedBox>(handle.vertical ? 36 : thin, handle.vertical ? thin : 36,
                                                   std::make_shared<ui::DecoratedBox>(grip));
    bar = std::make_shared<ui::Opacity>(onTouch || lit ? 1 : 0, bar);

    ui::GestureCallbacks gestures;
    gestures.dragAxis = handle.vertical ? ui::DragAxis::vertical : ui::DragAxis::horizontal;
    gestures.onTapDown = [this](const ui::TapDetails& down) { last_ = along(down.globalPosition); };
    gestures.onDragStart = [this](const ui::TapDetails& start) {
      if (!last_) last_ = along(start.globalPosition);
      setState([&] { dragging_ = true; });
    };
    gestures.onDragUpdate = [this, rtl](const ui::DragUpdate& update) {
      double position = along(update.globalPosition);
      double previous = last_.value_or(position - along(update.delta));
      last_ = position;
      double distance = position - previous;
      if (!component().vertical && rtl) distance = -distance;
      component().onMove(distance);
    };
    gestures.onDragEnd = [this](ui::Offset) {
      last_.reset();
      setState([&] { dragging_ = false; });
      if (component().onEnd) component().onEnd();
    };
    gestures.onDragCancel = [this] {
      last_.reset();
      setState([&] { dragging_ = false; });
    };
    gestures.onDoubleTap = [this] {
      if (component().onReset) component().onReset();
    };
    auto detector = std::make_shared<ui::GestureDetector>(gestures, std::make_shared<ui::Center>(bar),
                                                          ui::HitBehavior::opaque);
    auto region = std::make_shared<ui::MouseRegion>(detector);
    region->cursor = handle.vertical ? ui::Cursor::resizeRow : ui::Cursor::resizeColumn;
    region->onEnter = [this](const ui::PointerEvent&) { setState([&] { hovered_ = true; }); };
    region->onExit = [this](const ui::PointerEvent&) { setState([&] { hovered_ = false; }); };
    ui::SemanticsProperties properties;
    properties.label = Words::instance().say(handle.label);
    properties.hint =
        Words::instance().say(handle.vertical ? "Drag up or down to resize. Double tap to put it back."
                                              : "Drag across to resize. Double tap to put it back.");
    properties.onTap = handle.onReset;
    return std::make_shared<ui::Semantics>(properties, region);
  }

 private:
  double along(ui::Offset p) const { return component().vertical ? p.y : p.x; }
  bool hovered_ = false, dragging_ = false;
  std::optional<double> last_;
};

}  // namespace

double SplitHandle::widthOf(ui::BuildContext& context) {
  return touch(context) ? 22 : 9;
}

std::unique_ptr<ui::StateBase> SplitHandle::createState() const {
  return std::make_unique<SplitHandleState>();
}

}  // namespace core

#include "app/doviridaz/ui/conversations/swipe_actions.h"

#include <algorithm>

#include "app/settings/kit/app_colors.h"
#include "corvel_icons/src/lucide_icon.h"
#include "engine/ui/animation.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using vendrel::make;

namespace {

constexpr double kReachShares[] = {0.18, 0.38, 0.58};
constexpr double kFarthestShare = 0.75;

class SwipeActionsState : public ui::State<SwipeActions> {
 public:
  void initState() override {
    back_ = std::make_unique<ui::AnimationController>(root().scheduler(), ui::ms(180));
    back_->addListener([this] { setState([this] { offset_ = from_ * (1 - back_->value()); }); });
  }

  ui::Child build(ui::BuildContext& context) override {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    const auto& c = component();
    ui::GestureCallbacks drag;
    if (c.enabled) {
      drag.dragAxis = ui::DragAxis::horizontal;
      drag.onDragStart = [this](const ui::TapDetails&) {
        back_->stop();
        dragging_ = true;
      };
      drag.onDragUpdate = [this](const ui::DragUpdate& update) {
        const double width = widthNow();
        setState([&] { offset_ = std::clamp(offset_ + update.delta.x, -width * kFarthestShare, 0.0); });
      };
      drag.onDragEnd = [this](ui::Offset) { release(true); };
      drag.onDragCancel = [this] { release(false); };
    }
    auto moved = make<ui::Transform>(ui::Matrix::translation({offset_, 0}), c.child);
    auto detector = make<ui::GestureDetector>(drag, moved, ui::HitBehavior::opaque);
    // The same tree at rest and while sliding, so the drag keeps its recognizer.
    ui::Child behind = offset_ < 0 ? ground(tokens) : ui::Child(make<ui::SizedBox>(0.0, 0.0));
    return make<ui::Stack>(ui::Children{ui::Positioned::fill(behind), detector});
  }

 private:
  double widthNow() {
    auto& self = context();
    return self.hasSize() ? self.size().width : 400;
  }

  // The coloured ground behind the sliding row, naming the action a release would run.
  ui::Child ground(const vendrel::Tokens& tokens) {
    const auto& c = component();
    const auto reach = swipeReach(-offset_, widthNow());
    vendrel::Color fill = tokens.color("app-paper-3");
    std::string label;
    std::string iconName;
    if (reach == 0) {
      fill = tokens.color("app-accent");
      label = c.archive.label;
      iconName = c.archive.icon;
    } else if (reach == 1) {
      fill = tokens.color("app-ink-2");
      label = c.second.label;
      iconName = c.second.icon;
    } else if (reach == 2) {
      fill = settings::AppColors::danger(tokens);
      label = "Delete";
      iconName = "trash";
    }
    const auto ink = reach ? tokens.colorOf("#ffffff") : tokens.color("app-ink-3");
    ui::Children parts;
    if (const auto* found = corvel_icons::findLucideIcon(iconName.empty() ? c.archive.icon : iconName)) {
      auto drawn = make<vendrel::AppIcon>(*found, 18);
      drawn->color = ink;
      parts.push_back(drawn);
    }
    if (!label.empty()) {
      vendrel::TextOptions options;
      options.weight = "semibold";
      auto style = vendrel::toUi(tokens.textAt(tokens.fontSize("sm"), options));
      style.color = vendrel::toUi(ink);
      parts.push_back(make<ui::SizedBox>(tokens.space(2), std::nullopt));
      parts.push_back(make<ui::Text>(label, style));
    }
    auto row = make<ui::Row>(std::move(parts));
    row->mainAxisSize = ui::MainAxisSize::min;
    ui::BoxDecoration box;
    box.fill = ui::Brush(vendrel::toUi(fill));
    box.radius = ui::Radius::all(c.radius);
    auto shown = make<ui::DecoratedBox>(box, make<ui::Padding>(ui::EdgeInsets::symmetric(tokens.space(4), 0),
                                                               make<ui::Align>(ui::Alignment{1, 0}, row)));
    shown->key = ui::Key("swipe-ground");
    return make<ui::Padding>(c.inset, shown);
  }

  void release(bool run) {
    if (!dragging_) return;
    dragging_ = false;
    const auto reach = run ? swipeReach(-offset_, widthNow()) : std::nullopt;
    from_ = offset_;
    if (ui::MediaData::of(context()).reduceMotion) {
      setState([this] { offset_ = 0; });
    } else {
      back_->setValue(0);
      back_->animateTo(1, ui::ms(180), ui::Curve(0.33, 1, 0.68, 1));
    }
    if (!reach) return;
    const auto& c = component();
    std::function<void()> action = *reach == 0 ? c.archive.run : *reach == 1 ? c.second.run : c.onDelete;
    if (action) action();
  }

  std::unique_ptr<ui::AnimationController> back_;
  double offset_ = 0;
  double from_ = 0;
  bool dragging_ = false;
};

}  // namespace

std::optional<int> swipeReach(double distance, double width) {
  if (width <= 0) return std::nullopt;
  std::optional<int> reached;
  for (int i = 0; i < 3; ++i)
    if (distance >= kReachShares[i] * width) reached = i;
  return reached;
}

std::unique_ptr<ui::StateBase> SwipeActions::createState() const {
  return std::make_unique<SwipeActionsState>();
}

}  // namespace doviridaz

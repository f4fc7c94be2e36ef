#include "app/doviridaz/ui/pickers/picker_route.h"

#include <memory>

#include "app/settings/kit/app_colors.h"
#include "engine/ui/animation.h"
#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/overlay.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using vendrel::make;

namespace {

using Builder = std::function<ui::Child(ui::BuildContext&, std::function<void()>)>;

// What the overlay entry and its sheet share: the entry to take away and the caller to tell, once.
struct Opened {
  std::weak_ptr<ui::OverlayEntry> entry;
  std::function<void()> closed;
  bool closing = false;
};

void gone(const std::shared_ptr<Opened>& opened) {
  auto tell = std::move(opened->closed);
  opened->closed = nullptr;
  if (auto entry = opened->entry.lock()) entry->remove();
  if (tell) tell();
}

const ui::Curve& easeOutCubic() {
  static const ui::Curve curve(0.33, 1, 0.68, 1);
  return curve;
}

class PickerSheetRoute : public ui::StatefulComponent {
 public:
  PickerSheetRoute(std::shared_ptr<const vendrel::Tokens> tokens, double height, Builder builder,
                   std::shared_ptr<Opened> opened)
      : tokens(std::move(tokens)), height(height), builder(std::move(builder)), opened(std::move(opened)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  std::shared_ptr<const vendrel::Tokens> tokens;
  double height;
  Builder builder;
  std::shared_ptr<Opened> opened;
};

class PickerSheetRouteState : public ui::State<PickerSheetRoute> {
 public:
  void initState() override {
    slide_ = std::make_unique<ui::AnimationController>(root().scheduler(), ui::ms(220));
    slide_->addListener([this] { setState(); });
    started_ = false;
    // The desktop's back action closes the sheet before it reaches the page beneath. While the sheet slides
    // away a further back is spent on it too: the page it was opened from, whose choices the sheet still
    // reads, stays until the sheet has gone.
    backListener_ = root().addBackListener([this] {
      leave();
      return true;
    });
  }
  void dispose() override { root().removeBackListener(backListener_); }

  ui::Child build(ui::BuildContext& context) override {
    const auto& tokens = *component().tokens;
    const auto& media = ui::MediaData::of(context);
    if (!started_) {
      started_ = true;
      if (media.reduceMotion)
        slide_->setValue(1);
      else
        slide_->animateTo(1, ui::ms(220), easeOutCubic());
    }
    reduce_ = media.reduceMotion;
    std::weak_ptr<int> life = this->life();
    auto close = [this, life] {
      if (!life.expired()) leave();
    };
    auto scrim = make<ui::GestureDetector>(
        ui::GestureCallbacks{}, make<ui::ColoredBox>(vendrel::toUi(settings::AppColors::sheetScrim(tokens))),
        ui::HitBehavior::opaque);
    scrim->callbacks.onTap = close;
    auto shaded = make<ui::Opacity>(slide_->value(), scrim);

    auto sheet = make<vendrel::BuildHere>(
        [builder = component().builder, close](ui::BuildContext& inside) { return builder(inside, close); });
    // The sheet starts one full sheet height below its place; the fraction slides it.
    const double below = (1 - slide_->value()) * component().height;
    auto moved = make<ui::Transform>(ui::Matrix::translation({0, below}), sheet);
    const double margin = tokens.space(3);
    auto placed = make<ui::Positioned>(make<ui::Align>(ui::Alignment{0, 1}, moved));
    placed->left = placed->right = margin;
    placed->bottom = margin + media.padding.bottom;
    placed->top = media.padding.top;
    auto stack = make<ui::Stack>(ui::Children{ui::Positioned::fill(shaded), placed});
    stack->fit = ui::StackFit::expand;
    auto focus = make<ui::Focus>(make<vendrel::TokensScope>(component().tokens, stack));
    focus->onKey = [close](ui::FocusNode&, const ui::KeyEvent& event) {
      if (event.type == ui::KeyType::down && event.key == ui::keys::escape) {
        close();
        return ui::KeyResult::handled;
      }
      return ui::KeyResult::ignored;
    };
    return focus;
  }

 private:
  void leave() {
    auto opened = component().opened;
    if (opened->closing) return;
    opened->closing = true;
    if (reduce_) {
      gone(opened);
      return;
    }
    slide_->addStatusListener([opened](ui::AnimationStatus status) {
      if (status == ui::AnimationStatus::completed || status == ui::AnimationStatus::dismissed) gone(opened);
    });
    slide_->animateTo(0, ui::ms(180), easeOutCubic());
    if (!slide_->isAnimating()) gone(opened);
  }

  std::unique_ptr<ui::AnimationController> slide_;
  bool started_ = false;
  bool reduce_ = false;
  int backListener_ = 0;
};

std::unique_ptr<ui::StateBase> PickerSheetRoute::createState() const {
  return std::make_unique<PickerSheetRouteState>();
}

}  // namespace

void showPickerSheet(ui::BuildContext& context, double height, Builder builder,
                     std::function<void()> closed) {
  auto tokens = vendrel::VendrelTheme::maybeOf(context);
  auto* overlay = ui::Overlay::of(context, true);
  if (!tokens || !overlay) {
    if (closed) closed();
    return;
  }
  auto opened = std::make_shared<Opened>();
  opened->closed = std::move(closed);
  // The overlay holds the entry and the entry the record; the record only points back at the entry.
  auto entry = std::make_shared<ui::OverlayEntry>(
      [tokens, height, builder = std::move(builder), opened](ui::BuildContext&) -> ui::Child {
        return make<PickerSheetRoute>(tokens, height, builder, opened);
      });
  opened->entry = entry;
  overlay->insert(entry);
}

}  // namespace doviridaz

#include "app/doviridaz/ui/conversations/refreshable_list.h"

#include <optional>

#include "engine/ui/pointer_components.h"

namespace doviridaz {

namespace ui = engine::ui;

void PullRefresh::overscroll(double delta, double position) {
  if (delta < 0 && position <= 0) armed_ = true;
}

void PullRefresh::update(double position) {
  if (position < -kPull) armed_ = true;
}

void PullRefresh::end() {
  if (!armed_) return;
  armed_ = false;
  if (refresh_) refresh_();
}

namespace {

// A wheel turn has no end of its own: the scroll ends once the wheel has rested this long.
constexpr base::Millis kWheelRest{150};

class RefreshableListState : public ui::State<RefreshableList> {
 public:
  void initState() override {
    std::weak_ptr<int> life = this->life();
    pull_ = std::make_unique<PullRefresh>([this, life] {
      if (!life.expired() && component().refresh) component().refresh();
    });
  }

  ui::Child build(ui::BuildContext&) override {
    auto watched = std::make_shared<ui::Listener>(component().list);
    watched->onDown = [this](const ui::PointerEvent& e) {
      downY_ = atTop() ? std::optional<double>(e.position.y) : std::nullopt;
    };
    watched->onMove = [this](const ui::PointerEvent& e) {
      if (downY_) pull_->update(-(e.position.y - *downY_));
    };
    watched->onUp = [this](const ui::PointerEvent&) { release(); };
    watched->onCancel = [this](const ui::PointerEvent&) { release(); };
    watched->onScroll = [this](const ui::PointerEvent& e) {
      if (atTop()) pull_->overscroll(e.scrollDelta.y, 0);
      if (pull_->armed()) rest_ = base::Timer(kWheelRest, [this] { pull_->end(); });
      return false;
    };
    return watched;
  }

 private:
  bool atTop() const {
    const auto& list = *component().controller;
    return list.anchorIndex() == 0 && list.approximateOffset() <= 0.5 && list.anchorOffset() >= -0.5;
  }
  void release() {
    if (!downY_) return;
    downY_.reset();
    pull_->end();
  }

  std::unique_ptr<PullRefresh> pull_;
  std::optional<double> downY_;
  base::Timer rest_;
};

}  // namespace

std::unique_ptr<ui::StateBase> RefreshableList::createState() const {
  return std::make_unique<RefreshableListState>();
}

}  // namespace doviridaz

#include "app/doviridaz/ui/rail/chat_rail.h"

#include <cmath>
#include <set>

#include "app/core/state/ink_overrides.h"
#include "app/doviridaz/ui/rail/chat_rail_model.h"
#include "app/doviridaz/ui/thread/chat_rows.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/scheduler.h"
#include "engine/ui/semantics.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using vendrel::make;

namespace {

constexpr const char* kSenderInks[] = {"#e08a1e", "#3aa675", "#c45bd6", "#2aa7b8", "#d9534f", "#8a7be8"};
constexpr double kSlop = 8;

// The chat screens' list as the rail sees it.
class ChatRowsRailList : public RailList {
 public:
  explicit ChatRowsRailList(ChatScrollController& controller) : controller_(&controller) {}
  void setController(ChatScrollController& controller) { controller_ = &controller; }
  bool attached() const override { return controller_->rows() != nullptr; }
  bool hasPosition() const override { return controller_->hasPixels(); }
  double pixels() const override { return controller_->pixels(); }
  std::optional<double> maxExtent() const override { return controller_->maxExtent(); }
  double viewport() const override { return controller_->viewport(); }
  bool scrolling() const override { return controller_->running(); }
  std::optional<std::pair<double, double>> visibleRows() const override {
    auto* rows = controller_->rows();
    if (!rows || !rows->span()) return std::nullopt;
    return std::make_pair(rows->span()->lo, rows->span()->hi);
  }
  double placeOf(int row, double point) const override {
    auto* rows = controller_->rows();
    return rows ? rows->placeOf(row, point) : controller_->pixels();
  }
  void hold(int row, double shift, double point) override {
    if (auto* rows = controller_->rows()) rows->hold(row, shift, point);
  }
  bool holdsAnchor() const override {
    auto* rows = controller_->rows();
    return rows && rows->anchor().has_value();
  }
  bool selfAnchored() const override {
    auto* rows = controller_->rows();
    return rows && rows->autoAnchor();
  }
  bool strayed() const override {
    auto* rows = controller_->rows();
    return rows && rows->strayed();
  }
  void release() override {
    if (auto* rows = controller_->rows()) rows->release();
  }
  void scrollBy(double delta) override { controller_->scrollBy(delta, false); }
  void stop() override { controller_->stop(); }

 private:
  ChatScrollController* controller_;
};

class ChatRailState : public ui::State<ChatRail> {
 public:
  void initState() override {
    list_ = std::make_unique<ChatRowsRailList>(*component().controller);
    model_ = std::make_unique<ChatRailModel>(*list_);
    model_->setSpot(component().spot);
    model_->setMarks(component().marks, component().leading);
    ticker_ = std::make_unique<ui::Ticker>(root().scheduler(), [this](ui::Micros elapsed) { tick(elapsed); });
    listen();
    measureSoon();
  }

  void didUpdateComponent(const ChatRail& old) override {
    if (old.controller != component().controller) {
      old.controller->removeListener(listener_);
      list_->setController(*component().controller);
      listen();
    }
    model_->setSpot(component().spot);
    model_->setMarks(component().marks, component().leading);
    measureSoon();
  }

  void dispose() override {
    component().controller->removeListener(listener_);
    ticker_.reset();
    longPress_.cancel();
  }

  ui::Child build(ui::BuildContext& context) override {
    const auto& tokens = vendrel::VendrelTheme::of(context);
    model_->reduceMotion = ui::MediaData::of(context).reduceMotion;
    const bool shown = model_->shows() && !core::isBevelChrome(tokens);
    if (shown_ && !shown && model_->shows()) {
      // The chrome turned bevelled: the rail goes, and what it held with it.
      std::weak_ptr<int> life = this->life();
      root().addPostFrameCallback([this, life] {
        if (!life.expired()) model_->drop();
      });
    }
    shown_ = shown;
    if (!shown) return component().child;
    auto placed = make<ui::Positioned>(railOf(tokens));
    placed->top = 0.0;
    placed->right = 0.0;
    placed->bottom = 0.0;
    auto stack = make<ui::Stack>(ui::Children{component().child, placed});
    stack->fit = ui::StackFit::passthrough;
    return stack;
  }

 private:
  void listen() {
    listener_ = component().controller->addListener([this] {
      measureSoon();
      if (shown_) setState();
    });
  }

  void measureSoon() {
    if (measureDue_) return;
    measureDue_ = true;
    std::weak_ptr<int> life = this->life();
    root().addPostFrameCallback([this, life] {
      if (life.expired()) return;
      measureDue_ = false;
      if (model_->measure()) setState();
    });
    root().scheduleFrame();
  }

  void kick() {
    if (model_->moving() && !ticker_->active()) {
      last_ = -1;
      ticker_->start();
    }
    setState();
  }

  void tick(ui::Micros elapsed) {
    const double seconds = last_ < 0 ? 0 : static_cast<double>(elapsed - last_) / 1e6;
    last_ = elapsed;
    model_->advance(seconds);
    if (!model_->moving()) ticker_->stop();
    setState();
  }

  ui::Child railOf(const vendrel::Tokens& tokens) {
    const double height = model_->layout(component().controller->viewport());
    rail::RailPalette palette;
    palette.accent = vendrel::toUi(tokens.color("app-accent"));
    palette.mineInk = vendrel::toUi(tokens.color("app-ink-2"));
    palette.lineInk = vendrel::toUi(tokens.color("app-ink-3"));
    const auto& senders = model_->senders();
    if (senders.size() >= 2)
      for (std::size_t i = 0; i < senders.size(); ++i)
        palette.senderInks[senders[i]] = vendrel::toUi(tokens.colorOf(kSenderInks[i % 6]));
    const auto strokes = rail::strokesOf(model_->ticks(), height, model_->place(), model_->swell(), palette);
    const double pad = (ChatRailModel::kWidth - rail::kTrackWidth) / 2;
    // The painter puts the track's left edge 28 pixels in from the right; this box has it at the padding.
    auto paint = make<ui::CustomPaint>(
        [strokes, height, pad](ui::Canvas& canvas, ui::Size) {
          rail::paintRail(canvas, ui::Size{rail::kTrackWidth + 4 + pad, height}, height, strokes);
        },
        nullptr, ui::Size{ChatRailModel::kWidth, height});
    auto gestures = make<ui::Listener>(paint);
    gestures->behavior = ui::HitBehavior::opaque;
    gestures->onHover = [this](const ui::PointerEvent& e) {
      if (touches_.empty() && !model_->mouseDown()) aimAt(e.localPosition.y, false);
    };
    gestures->onDown = [this](const ui::PointerEvent& e) { down(e); };
    gestures->onMove = [this](const ui::PointerEvent& e) { move(e); };
    gestures->onUp = [this](const ui::PointerEvent& e) { up(e, false); };
    gestures->onCancel = [this](const ui::PointerEvent& e) { up(e, true); };
    gestures->onScroll = [this](const ui::PointerEvent& e) {
      if (e.scrollDelta.y == 0 || model_->gripped()) return false;
      model_->wheel(e.scrollDelta.y);
      return true;
    };
    auto region = make<ui::MouseRegion>(gestures);
    region->onExit = [this](const ui::PointerEvent&) {
      if (touches_.empty() && !model_->mouseDown()) {
        model_->aim(std::nullopt);
        kick();
      }
    };
    ui::SemanticsProperties map;
    map.label = "Map of this chat";
    map.role = ui::SemanticsRole::group;
    auto rail = ui::keyed(ui::Key("chat-rail"), make<ui::Semantics>(map, region));
    return make<ui::Align>(ui::Alignment{0, 0}, make<ui::SizedBox>(ChatRailModel::kWidth, height, rail));
  }

  void aimAt(double y, bool touch) {
    model_->aim(y, touch);
    kick();
  }

  void down(const ui::PointerEvent& e) {
    const double y = e.localPosition.y;
    if (e.kind == ui::PointerKind::mouse) {
      if (e.buttons != ui::kPrimaryButton) return;
      model_->setMouseDown(true);
      model_->take(false, y);
      kick();
      return;
    }
    touches_.insert(e.pointer);
    downAt_ = e.localPosition;
    dragging_ = false;
    model_->fingerDown();
    if (!model_->gripped()) model_->aim(y, true);
    std::weak_ptr<int> life = this->life();
    longPress_.start(root().scheduler(), ui::ms(300), [this, life, y] {
      if (life.expired() || dragging_) return;
      model_->take(true, y);
      kick();
    });
    kick();
  }

  void move(const ui::PointerEvent& e) {
    const double y = e.localPosition.y;
    if (e.kind == ui::PointerKind::mouse) {
      if (model_->mouseDown()) {
        model_->draw(false, y);
        kick();
      }
      return;
    }
    if (!touches_.count(e.pointer)) return;
    if (model_->gripped()) {
      model_->draw(true, y);
    } else {
      const double dy = y - lastFingerY(e);
      if (!dragging_ && std::abs(e.localPosition.y - downAt_.y) > kSlop) {
        dragging_ = true;
        longPress_.cancel();
      }
      // A finger moving at once scrolls the list like the list itself.
      if (dragging_) list_->scrollBy(dy);
      model_->aim(y, true);
    }
    kick();
  }

  double lastFingerY(const ui::PointerEvent& e) {
    const double before = fingerY_.count(e.pointer) ? fingerY_[e.pointer] : downAt_.y;
    fingerY_[e.pointer] = e.localPosition.y;
    return before;
  }

  void up(const ui::PointerEvent& e, bool cancelled) {
    if (e.kind == ui::PointerKind::mouse) {
      if (!model_->mouseDown()) return;
      const double y = e.localPosition.y;
      const bool inside = y >= 0 && y <= model_->height() && e.localPosition.x >= 0 &&
                          e.localPosition.x <= ChatRailModel::kWidth;
      model_->mouseUp(inside && touches_.empty() ? std::optional<double>(y) : std::nullopt);
      kick();
      return;
    }
    const bool was = touches_.erase(e.pointer) > 0;
    fingerY_.erase(e.pointer);
    if (model_->gripped()) {
      model_->letGo();
    } else if (longPress_.active() && !dragging_ && !cancelled) {
      model_->tap(e.localPosition.y);
    }
    longPress_.cancel();
    if (was && touches_.empty() && !model_->mouseDown()) model_->aim(std::nullopt);
    kick();
  }

  std::unique_ptr<ChatRowsRailList> list_;
  std::unique_ptr<ChatRailModel> model_;
  std::unique_ptr<ui::Ticker> ticker_;
  ui::Micros last_ = -1;
  int listener_ = 0;
  bool measureDue_ = false;
  bool shown_ = false;
  std::set<int> touches_;
  std::map<int, double> fingerY_;
  ui::Offset downAt_;
  bool dragging_ = false;
  ui::Timer longPress_;
};

}  // namespace

std::unique_ptr<ui::StateBase> ChatRail::createState() const {
  return std::make_unique<ChatRailState>();
}

}  // namespace doviridaz

#include "engine/ui/ui_root.h"

#include <algorithm>

#include "engine/ui/canvas.h"
#include "engine/ui/drop_region.h"
#include "engine/ui/element.h"
#include "engine/ui/focus.h"
#include "engine/ui/gesture_arena.h"
#include "engine/ui/hit_test.h"
#include "engine/ui/mouse_tracker.h"
#include "engine/ui/overlay.h"
#include "engine/ui/render_component.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text.h"

namespace engine::ui {
namespace {

// The top of every tree: fills the window.
class RootView : public RenderComponent {
 public:
  RootView(Size size, Child child) : RenderComponent({std::move(child)}), size(size) {}
  Size size;
  Size layout(RenderElement& self, const Constraints&) const override {
    self.child(0).setOffset({0, 0});
    self.child(0).layout(Constraints::tight(size));
    return size;
  }
  HitBehavior hitBehavior() const override { return HitBehavior::opaque; }
};

}  // namespace

const MediaData& MediaData::of(BuildContext& context) {
  static const MediaData fallback;
  const MediaScope* s = context.dependOn<MediaScope>();
  return s ? s->data : fallback;
}

UiRoot::UiRoot(Host& host, Clock& clock)
    : host_(host), scheduler_(clock, [this] { scheduleFrame(); }) {
  focus_ = std::make_unique<FocusManager>(*this);
  arena_ = std::make_unique<GestureArena>();
  router_ = std::make_unique<PointerRouter>();
  mouse_ = std::make_unique<MouseTracker>(*this);
  semantics_ = std::make_unique<SemanticsOwner>();
  drops_ = std::make_unique<DropTargets>(*this);
  fontListener_ = Fonts::addChangeListener([this] { relayoutAll(); });
}

UiRoot::~UiRoot() {
  Fonts::removeChangeListener(fontListener_);
  phase_ = FramePhase::build;
  if (root_) root_->unmount();
  root_.reset();
  for (auto& e : inactive_) e->unmount();
  inactive_.clear();
}

void UiRoot::setApp(Child app) {
  app_ = std::move(app);
  if (appEntry_) appEntry_->markNeedsBuild();
  rootChanged_ = true;
  scheduleFrame();
}

void UiRoot::setMedia(const MediaData& media) {
  if (media == media_) return;
  media_ = media;
  rootChanged_ = true;
  scheduleFrame();
}

void UiRoot::setLifecycle(AppLifecycle state) {
  if (state == lifecycle_) return;
  lifecycle_ = state;
  auto copy = lifecycleListeners_;
  for (auto& [id, fn] : copy) fn(state);
}

int UiRoot::addLifecycleListener(std::function<void(AppLifecycle)> fn) {
  lifecycleListeners_[nextListener_] = std::move(fn);
  return nextListener_++;
}

void UiRoot::removeLifecycleListener(int id) { lifecycleListeners_.erase(id); }

int UiRoot::addBackListener(std::function<bool()> fn) {
  backListeners_[nextListener_] = std::move(fn);
  return nextListener_++;
}

void UiRoot::removeBackListener(int id) { backListeners_.erase(id); }

bool UiRoot::backAction() {
  auto copy = backListeners_;
  for (auto it = copy.rbegin(); it != copy.rend(); ++it)
    if (backListeners_.count(it->first) && it->second()) return true;
  return false;
}

void UiRoot::scheduleFrame() { host_.scheduleFrame(); }

Child UiRoot::makeRoot() {
  if (!appEntry_) {
    appEntry_ = std::make_shared<OverlayEntry>([this](BuildContext&) -> Child { return app_; });
    inner_ = std::make_shared<Focus>(std::make_shared<Overlay>(std::vector<std::shared_ptr<OverlayEntry>>{appEntry_}), &focus_->rootScope());
  }
  return std::make_shared<RootView>(media_.size, std::make_shared<MediaScope>(media_, inner_));
}

void UiRoot::markDirty(Element* e) {
  dirty_.push_back(e);
  scheduleFrame();
}

void UiRoot::forgetElement(Element* e) {
  if (e->dirty_) {
    dirty_.erase(std::remove(dirty_.begin(), dirty_.end(), e), dirty_.end());
    e->dirty_ = false;
  }
  for (auto& [p, targets] : pointerTargets_)
    targets.erase(std::remove_if(targets.begin(), targets.end(), [&](auto& t) { return t.first == e; }), targets.end());
  mouse_->forget(e);
  drops_->forget(e);
}

void UiRoot::deactivated(std::unique_ptr<Element> e) { inactive_.push_back(std::move(e)); }

std::unique_ptr<Element> UiRoot::reclaim(Element* e) {
  for (auto it = inactive_.begin(); it != inactive_.end(); ++it) {
    if (it->get() == e) {
      auto owned = std::move(*it);
      inactive_.erase(it);
      return owned;
    }
  }
  // Nested inside something put aside, or still held by a parent that has not rebuilt.
  return e->parent_ ? e->parent_->takeChild(e) : nullptr;
}

void UiRoot::buildDirty() {
  FramePhase before = phase_;
  phase_ = FramePhase::build;
  if (!root_) {
    root_ = makeRoot()->createElement();
    root_->mount(nullptr, this);
    rootChanged_ = false;
  } else if (rootChanged_) {
    rootChanged_ = false;
    root_->update(makeRoot());
  }
  while (!dirty_.empty()) {
    std::vector<Element*> batch;
    batch.swap(dirty_);
    std::sort(batch.begin(), batch.end(), [](Element* a, Element* b) { return a->depth_ < b->depth_; });
    for (Element* e : batch)
      if (e->dirty_ && e->active_) e->rebuild();
  }
  finalizeInactive();
  phase_ = before;
}

void UiRoot::finalizeInactive() {
  while (!inactive_.empty()) {
    auto list = std::move(inactive_);
    inactive_.clear();
    for (auto& e : list) e->unmount();
  }
}

void UiRoot::flushLayout() {
  bool outer = phase_ == FramePhase::idle;
  buildDirty();
  phase_ = FramePhase::layout;
  root_->layout(Constraints::tight(media_.size));
  // Lazy lists drop rows while they lay out.
  finalizeInactive();
  if (outer) phase_ = FramePhase::idle;
}

void UiRoot::drawFrame(cairo_t* cr) {
  ++frames_;
  phase_ = FramePhase::ticking;
  scheduler_.tick(scheduler_.now());
  flushLayout();
  phase_ = FramePhase::paint;
  cairo_save(cr);
  cairo_scale(cr, media_.devicePixelRatio, media_.devicePixelRatio);
  Canvas canvas(cr);
  root_->paint(canvas, {0, 0});
  cairo_restore(cr);
  phase_ = FramePhase::postFrame;
  if (semantics_->enabled) {
    semantics_->update(*root_);
    host_.semanticsChanged();
  }
  // Callbacks added by these callbacks wait for the next frame.
  auto callbacks = std::move(postFrame_);
  postFrame_.clear();
  for (auto& fn : callbacks) fn();
  mouse_->afterFrame();
  phase_ = FramePhase::idle;
}

void UiRoot::addPostFrameCallback(std::function<void()> fn) {
  postFrame_.push_back(std::move(fn));
  scheduleFrame();
}

void UiRoot::runOutsideFrame(std::function<void()> fn) {
  if (inFrame())
    addPostFrameCallback(std::move(fn));
  else
    fn();
}

void UiRoot::relayoutAll() {
  if (!root_) return;
  std::function<void(Element&)> walk = [&](Element& e) {
    e.needsLayout_ = true;
    e.visitChildren(walk);
  };
  walk(*root_);
  scheduleFrame();
}

bool UiRoot::hitTest(HitTestResult& result, Offset position) {
  if (!root_) return false;
  if (phase_ == FramePhase::idle) flushLayout();
  return root_->hitTest(result, position);
}

void UiRoot::dispatchPointer(PointerEvent e) {
  if (!e.time) e.time = scheduler_.now();
  auto deliver = [&](const std::vector<std::pair<Element*, Matrix>>& targets) {
    auto copy = targets;
    for (auto& [el, m] : copy) {
      auto& live = pointerTargets_[e.pointer];
      if (std::find_if(live.begin(), live.end(), [target = el](auto& t) { return t.first == target; }) == live.end()) continue;
      PointerEvent local = e;
      local.localPosition = m.apply(e.position);
      local.toLocal = m;
      el->handlePointer(local);
    }
  };
  switch (e.type) {
    case PointerType::down: {
      keyboardHighlight_ = false;
      if (e.kind == PointerKind::mouse) mouse_->moved(e);
      HitTestResult hits;
      hitTest(hits, e.position);
      auto& targets = pointerTargets_[e.pointer];
      targets.clear();
      for (auto& h : hits.path) targets.emplace_back(h.element, h.toLocal);
      deliver(targets);
      router_->route(e);
      arena_->close(e.pointer);
      break;
    }
    case PointerType::move:
    case PointerType::up:
    case PointerType::cancel: {
      auto it = pointerTargets_.find(e.pointer);
      if (it != pointerTargets_.end()) deliver(it->second);
      router_->route(e);
      if (e.type != PointerType::move) {
        arena_->sweep(e.pointer);
        pointerTargets_.erase(e.pointer);
      }
      if (e.kind == PointerKind::mouse) mouse_->moved(e);
      break;
    }
    case PointerType::hover: {
      HitTestResult hits;
      hitTest(hits, e.position);
      for (auto& h : hits.path) {
        PointerEvent local = e;
        local.localPosition = h.toLocal.apply(e.position);
        h.element->handlePointer(local);
      }
      mouse_->moved(e);
      break;
    }
    case PointerType::scroll: {
      HitTestResult hits;
      hitTest(hits, e.position);
      for (auto& h : hits.path) {
        PointerEvent local = e;
        local.localPosition = h.toLocal.apply(e.position);
        if (h.element->handleScroll(local)) break;
      }
      break;
    }
    case PointerType::exit: mouse_->exited(); break;
  }
}

bool UiRoot::dispatchKey(std::uint32_t key, bool down, int modifiers, const std::string& text) {
  KeyEvent e;
  e.key = key;
  e.modifiers = modifiers;
  e.text = text;
  if (!down) {
    e.type = KeyType::up;
    pressedKeys_.erase(key);
  } else {
    e.type = pressedKeys_.count(key) ? KeyType::repeat : KeyType::down;
    pressedKeys_.insert(key);
    keyboardHighlight_ = true;
  }
  return focus_->handleKey(e);
}

}  // namespace engine::ui

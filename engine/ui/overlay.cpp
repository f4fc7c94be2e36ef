#include "engine/ui/overlay.h"

#include <algorithm>

#include "engine/ui/layout.h"
#include "engine/ui/ui_root.h"

namespace engine::ui {

class EntryComponent : public StatefulComponent {
 public:
  explicit EntryComponent(std::shared_ptr<OverlayEntry> entry) : entry(std::move(entry)) {}
  std::unique_ptr<StateBase> createState() const override;
  std::shared_ptr<OverlayEntry> entry;
};

class EntryState : public State<EntryComponent> {
 public:
  void initState() override { component().entry->state_ = this; }
  void didUpdateComponent(const EntryComponent&) override { component().entry->state_ = this; }
  void dispose() override {
    if (component().entry->state_ == this) component().entry->state_ = nullptr;
  }
  Child build(BuildContext& context) override { return component().entry->builder(context); }
};

std::unique_ptr<StateBase> EntryComponent::createState() const { return std::make_unique<EntryState>(); }

void OverlayEntry::remove() {
  if (overlay_) overlay_->remove(this);
}

void OverlayEntry::markNeedsBuild() {
  if (state_) state_->setState();
}

std::unique_ptr<StateBase> Overlay::createState() const { return std::make_unique<OverlayState>(); }

OverlayState* Overlay::of(BuildContext& context, bool root) {
  OverlayState* found = nullptr;
  for (Element* e = &context; e; e = e->parent()) {
    auto* se = dynamic_cast<StatefulElement*>(e);
    if (!se) continue;
    if (auto* s = dynamic_cast<OverlayState*>(&se->state())) {
      found = s;
      if (!root) return found;
    }
  }
  return found;
}

void OverlayState::initState() {
  for (auto& e : component().initialEntries) insert(e);
}

void OverlayState::dispose() {
  for (auto& e : entries_) e->overlay_ = nullptr;
}

void OverlayState::insert(std::shared_ptr<OverlayEntry> entry, const OverlayEntry* above) {
  entry->overlay_ = this;
  entry->id_ = nextId_++;
  auto at = entries_.end();
  if (above) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](auto& x) { return x.get() == above; });
    if (it != entries_.end()) at = it + 1;
  }
  entries_.insert(at, std::move(entry));
  setState();
}

void OverlayState::remove(OverlayEntry* entry) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](auto& x) { return x.get() == entry; });
  if (it == entries_.end()) return;
  (*it)->overlay_ = nullptr;
  entries_.erase(it);
  setState();
}

Child OverlayState::build(BuildContext&) {
  Children layers;
  for (auto& e : entries_) layers.push_back(keyed(Key("overlay-" + std::to_string(e->id_)), std::make_shared<EntryComponent>(e)));
  auto stack = std::make_shared<Stack>(std::move(layers));
  stack->fit = StackFit::expand;
  return stack;
}

class PortalState : public State<OverlayPortal> {
 public:
  void initState() override {
    component().controller->portal_ = this;
    entry_ = std::make_shared<OverlayEntry>([this](BuildContext& c) { return component().overlayChild(c); });
    std::weak_ptr<int> alive = life();
    // Inserting changes the overlay's state: never in the middle of a frame.
    root().runOutsideFrame([this, alive] {
      if (!alive.expired()) sync();
    });
  }
  void didUpdateComponent(const OverlayPortal& old) override {
    if (old.controller != component().controller) {
      old.controller->portal_ = nullptr;
      component().controller->portal_ = this;
    }
    if (entry_->mounted()) entry_->markNeedsBuild();
  }
  void dispose() override {
    if (component().controller->portal_ == this) component().controller->portal_ = nullptr;
    entry_->remove();
  }
  void sync() {
    bool want = component().controller->showing_;
    if (want && !entry_->mounted()) {
      if (auto* o = Overlay::of(context(), true)) o->insert(entry_);
    } else if (!want && entry_->mounted()) {
      entry_->remove();
    } else if (want) {
      entry_->markNeedsBuild();
    }
  }
  Child build(BuildContext&) override { return component().child; }

 private:
  std::shared_ptr<OverlayEntry> entry_;
};

std::unique_ptr<StateBase> OverlayPortal::createState() const { return std::make_unique<PortalState>(); }

void OverlayPortalController::show() {
  showing_ = true;
  if (portal_) {
    PortalState* p = portal_;
    std::weak_ptr<int> alive = p->life();
    p->root().runOutsideFrame([p, alive] {
      if (!alive.expired()) p->sync();
    });
  }
}

void OverlayPortalController::hide() {
  showing_ = false;
  if (portal_) {
    PortalState* p = portal_;
    std::weak_ptr<int> alive = p->life();
    p->root().runOutsideFrame([p, alive] {
      if (!alive.expired()) p->sync();
    });
  }
}

}  // namespace engine::ui

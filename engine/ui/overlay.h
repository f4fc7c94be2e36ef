#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/ui/component.h"

namespace engine::ui {

class OverlayState;

// One layer of an overlay, built in the overlay's place in the tree.
class OverlayEntry {
 public:
  explicit OverlayEntry(std::function<Child(BuildContext&)> builder) : builder(std::move(builder)) {}
  std::function<Child(BuildContext&)> builder;
  void remove();
  void markNeedsBuild();
  bool mounted() const { return overlay_ != nullptr; }

 private:
  friend class OverlayState;
  friend class EntryState;
  OverlayState* overlay_ = nullptr;
  class EntryState* state_ = nullptr;
  int id_ = 0;
};

// A stack of entries, later ones above. The root builds one above everything as the root overlay.
class Overlay : public StatefulComponent {
 public:
  explicit Overlay(std::vector<std::shared_ptr<OverlayEntry>> initialEntries) : initialEntries(std::move(initialEntries)) {}
  std::unique_ptr<StateBase> createState() const override;
  std::vector<std::shared_ptr<OverlayEntry>> initialEntries;
  // The nearest overlay above context, or the outermost one when root is asked.
  static OverlayState* of(BuildContext& context, bool root = false);
};

class OverlayState : public State<Overlay> {
 public:
  void initState() override;
  void dispose() override;
  Child build(BuildContext& context) override;
  void insert(std::shared_ptr<OverlayEntry> entry, const OverlayEntry* above = nullptr);
  void remove(OverlayEntry* entry);
  size_t entryCount() const { return entries_.size(); }

 private:
  std::vector<std::shared_ptr<OverlayEntry>> entries_;
  int nextId_ = 1;
};

class OverlayPortalController {
 public:
  void show();
  void hide();
  bool isShowing() const { return showing_; }

 private:
  friend class PortalState;
  bool showing_ = false;
  class PortalState* portal_ = nullptr;
};

// Shows overlayChild in the root overlay while its controller says so; child stays in place.
class OverlayPortal : public StatefulComponent {
 public:
  OverlayPortal(OverlayPortalController& controller, std::function<Child(BuildContext&)> overlayChild, Child child)
      : controller(&controller), overlayChild(std::move(overlayChild)), child(std::move(child)) {}
  std::unique_ptr<StateBase> createState() const override;
  OverlayPortalController* controller;
  std::function<Child(BuildContext&)> overlayChild;
  Child child;
};

}  // namespace engine::ui

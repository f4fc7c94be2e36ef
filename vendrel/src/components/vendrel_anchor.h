#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/ui/geometry.h"
#include "engine/ui/hit_test.h"
#include "engine/ui/key.h"

namespace vendrel {

namespace ui = engine::ui;

// What a floating panel is placed against.
class VendrelAnchor {
 public:
  virtual ~VendrelAnchor() = default;
  // In global coordinates; none while the anchor is not laid out.
  virtual std::optional<ui::Rect> rect() const = 0;
  // Moves keyboard focus to the first focusable control at or inside the anchor.
  virtual bool focus() const = 0;
  // Whether a pointer's hit path passes through the anchor.
  virtual bool holds(const std::vector<ui::HitTestResult::Entry>& path) const = 0;
  virtual bool equals(const VendrelAnchor& other) const = 0;
  // The element the anchor sits on, when it has one in the tree.
  virtual ui::Element* element() const { return nullptr; }
};

// An anchor on the element that carries a key; two are equal when their keys are.
class KeyAnchor : public VendrelAnchor {
 public:
  explicit KeyAnchor(ui::GlobalKey key) : key_(std::move(key)) {}
  std::optional<ui::Rect> rect() const override;
  bool focus() const override;
  bool holds(const std::vector<ui::HitTestResult::Entry>& path) const override;
  bool equals(const VendrelAnchor& other) const override;
  ui::Element* element() const override;

 private:
  ui::GlobalKey key_;
};

// The first element at or below e that lays itself out (the "render box" of e).
ui::Element* renderBoxOf(ui::Element* e);

// The keys of panels that count as inside each other for outside presses, in insertion order.
class VendrelLayerStack {
 public:
  void add(const ui::GlobalKey& key);
  void remove(const ui::GlobalKey& key);
  bool holds(const std::vector<ui::HitTestResult::Entry>& path) const;
  // Whether the render box of the key's element is on the path.
  static bool pathHas(const std::vector<ui::HitTestResult::Entry>& path, const ui::GlobalKey& key);
  size_t size() const { return keys_.size(); }

 private:
  std::vector<ui::GlobalKey> keys_;
};

}  // namespace vendrel

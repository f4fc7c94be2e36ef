#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/component.h"
#include "engine/ui/events.h"

namespace engine::ui {

class Element;
class FocusManager;
class TextInputClient;

// Something that can hold the keyboard focus. States own their nodes; a Focus component puts one in
// the tree at its place. The tree only borrows a node: its owner may let it go at any time, before or
// after the tree, and the node takes itself out of the focus manager and its scope as it goes.
class FocusNode {
 public:
  explicit FocusNode(std::string debugLabel = {});
  virtual ~FocusNode();
  FocusNode(const FocusNode&) = delete;
  FocusNode& operator=(const FocusNode&) = delete;

  std::string debugLabel;
  bool canRequestFocus = true;
  bool skipTraversal = false;
  bool descendantsAreFocusable = true;
  // Key events reach the focused node first, then each enclosing node until one handles them.
  std::function<KeyResult(FocusNode&, const KeyEvent&)> onKey;
  // Set by text fields: composed text goes there while this node has focus.
  TextInputClient* textInput = nullptr;

  bool hasPrimaryFocus() const;
  bool hasFocus() const;
  void requestFocus();
  void unfocus();
  bool attached() const { return manager_ != nullptr; }
  Element* context() const { return element_; }
  FocusNode* parent() const { return parent_; }
  virtual bool isScope() const { return false; }
  int addListener(std::function<void()> fn);
  void removeListener(int id);
  // Expires with the node, for components that may outlive it.
  std::weak_ptr<int> life() const { return life_; }
  // Whether a node lives at this address, asked without touching it: an owner may hand over a pointer to
  // a node it has already let go.
  static bool exists(const FocusNode* node);

 private:
  friend class FocusManager;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  void notify();
  FocusManager* manager_ = nullptr;
  Element* element_ = nullptr;
  FocusNode* parent_ = nullptr;
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 1;
};

// A borrowed node: reads as null once its owner has let it go, so a node freed and another made at the
// same address are never taken for one another.
class FocusNodeRef {
 public:
  FocusNodeRef() = default;
  FocusNodeRef(FocusNode* node) {
    if (!FocusNode::exists(node)) return;
    node_ = node;
    life_ = node->life();
  }
  FocusNode* get() const { return node_ && !life_.expired() ? node_ : nullptr; }

 private:
  FocusNode* node_ = nullptr;
  std::weak_ptr<int> life_;
};

// Groups nodes: traversal stays inside, and the scope remembers which of its nodes had focus last.
class FocusScopeNode : public FocusNode {
 public:
  using FocusNode::FocusNode;
  bool isScope() const override { return true; }
  FocusNode* focusedChild() const { return focusedChild_.get(); }

 private:
  friend class FocusManager;
  FocusNodeRef focusedChild_;
};

class FocusManager {
 public:
  explicit FocusManager(class UiRoot& root);
  // Nodes that outlive the tree are let go, so they never reach back into a manager that is gone.
  ~FocusManager();
  FocusManager(const FocusManager&) = delete;
  FocusManager& operator=(const FocusManager&) = delete;
  FocusNode* primaryFocus() const { return primary_; }
  FocusScopeNode& rootScope() { return rootScope_; }
  // Puts the node at the element's place; a node already placed elsewhere moves here. One element
  // carries at most one node.
  void attach(FocusNode& node, Element& element, FocusNode* parent);
  void detach(FocusNode& node);
  // Takes out whatever node the element carries, if it still carries one.
  void release(Element& element);
  // A node's text input changed: the input method follows it when the node has focus.
  void textInputChanged(FocusNode& node);
  void focus(FocusNode* node);
  // Tab order: the traversable nodes of the focused node's scope in tree order.
  bool next(bool forward);
  std::vector<FocusNode*> traversalOrder(FocusScopeNode& scope);
  bool handleKey(const KeyEvent& e);
  // Handlers that see every key before the focused node (closing popovers on Escape, say).
  int addGlobalKeyHandler(std::function<bool(const KeyEvent&)> fn);
  void removeGlobalKeyHandler(int id);
  FocusScopeNode* scopeOf(FocusNode* node);

 private:
  bool focusable(FocusNode* n) const;
  void forget(FocusNode& node, FocusNode* from);
  class UiRoot& root_;
  FocusScopeNode rootScope_{"root"};
  FocusNode* primary_ = nullptr;
  std::map<int, std::function<bool(const KeyEvent&)>> globalHandlers_;
  std::map<Element*, FocusNode*> attached_;
  int nextHandler_ = 1;
};

// Puts a focus node at this place in the tree; with no node given it makes one of its own.
class Focus : public StatefulComponent {
 public:
  Focus(Child child, FocusNode* node = nullptr) : child(std::move(child)), node(node) {}
  std::unique_ptr<StateBase> createState() const override;
  Child child;
  FocusNode* node;
  bool autofocus = false;
  std::function<KeyResult(FocusNode&, const KeyEvent&)> onKey;
  std::function<void(bool)> onFocusChange;
  std::optional<bool> canRequestFocus;
  std::optional<bool> skipTraversal;
};

// A shortcut: a key with the modifiers that must be held.
struct Activator {
  std::uint32_t key;
  int modifiers = 0;
  bool includeRepeats = true;
  bool matches(const KeyEvent& e) const;
};

// Runs a callback when a key combination reaches it from the focused node inside.
class Shortcuts : public StatelessComponent {
 public:
  Shortcuts(std::vector<std::pair<Activator, std::function<void()>>> bindings, Child child)
      : bindings(std::move(bindings)), child(std::move(child)) {}
  Child build(BuildContext& context) const override;
  std::vector<std::pair<Activator, std::function<void()>>> bindings;
  Child child;
};

}  // namespace engine::ui

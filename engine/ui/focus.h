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
// the tree at its place.
class FocusNode {
 public:
  explicit FocusNode(std::string debugLabel = {}) : debugLabel(std::move(debugLabel)) {}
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

// Groups nodes: traversal stays inside, and the scope remembers which of its nodes had focus last.
class FocusScopeNode : public FocusNode {
 public:
  using FocusNode::FocusNode;
  bool isScope() const override { return true; }
  FocusNode* focusedChild = nullptr;
};

class FocusManager {
 public:
  explicit FocusManager(class UiRoot& root);
  FocusNode* primaryFocus() const { return primary_; }
  FocusScopeNode& rootScope() { return rootScope_; }
  void attach(FocusNode& node, Element& element, FocusNode* parent);
  void detach(FocusNode& node);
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

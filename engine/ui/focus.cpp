#include "engine/ui/focus.h"

#include <algorithm>
#include <set>

#include "engine/ui/element.h"
#include "engine/ui/host.h"
#include "engine/ui/ui_root.h"

namespace engine::ui {

FocusNode::~FocusNode() {
  if (manager_) manager_->detach(*this);
}

bool FocusNode::hasPrimaryFocus() const { return manager_ && manager_->primaryFocus() == this; }

bool FocusNode::hasFocus() const {
  if (!manager_) return false;
  for (FocusNode* n = manager_->primaryFocus(); n; n = n->parent_)
    if (n == this) return true;
  return false;
}

void FocusNode::requestFocus() {
  if (!manager_) return;
  if (auto* scope = dynamic_cast<FocusScopeNode*>(this); scope && scope->focusedChild && scope->focusedChild->attached()) {
    manager_->focus(scope->focusedChild);
    return;
  }
  manager_->focus(this);
}

void FocusNode::unfocus() {
  if (manager_ && hasFocus()) manager_->focus(nullptr);
}

int FocusNode::addListener(std::function<void()> fn) {
  listeners_[nextListener_] = std::move(fn);
  return nextListener_++;
}

void FocusNode::removeListener(int id) { listeners_.erase(id); }

void FocusNode::notify() {
  auto copy = listeners_;
  for (auto& [id, fn] : copy) fn();
}

FocusManager::FocusManager(UiRoot& root) : root_(root) { rootScope_.manager_ = this; }

void FocusManager::attach(FocusNode& node, Element& element, FocusNode* parent) {
  node.manager_ = this;
  node.element_ = &element;
  node.parent_ = &node == &rootScope_ ? nullptr : parent ? parent : &rootScope_;
  attached_[&element] = &node;
}

void FocusManager::detach(FocusNode& node) {
  if (primary_ && node.hasFocus()) focus(nullptr);
  for (FocusNode* n = node.parent_; n; n = n->parent_)
    if (auto* s = dynamic_cast<FocusScopeNode*>(n); s && s->focusedChild == &node) s->focusedChild = nullptr;
  if (node.element_) attached_.erase(node.element_);
  // Nodes inside this one may stay a little longer (an overlay removed after its owner): they hang on
  // this node's parent instead of a node that may be gone.
  for (auto& [element, inner] : attached_)
    if (inner->parent_ == &node) inner->parent_ = node.parent_;
  node.manager_ = &node == &rootScope_ ? this : nullptr;
  node.element_ = nullptr;
  node.parent_ = nullptr;
}

FocusScopeNode* FocusManager::scopeOf(FocusNode* node) {
  for (FocusNode* n = node ? node->parent_ : nullptr; n; n = n->parent_)
    if (auto* s = dynamic_cast<FocusScopeNode*>(n)) return s;
  return &rootScope_;
}

void FocusManager::focus(FocusNode* node) {
  if (node == primary_) return;
  std::vector<FocusNode*> before, after;
  for (FocusNode* n = primary_; n; n = n->parent_) before.push_back(n);
  for (FocusNode* n = node; n; n = n->parent_) after.push_back(n);
  primary_ = node;
  for (FocusNode* n = node ? node->parent_ : nullptr; n; n = n->parent_)
    if (auto* s = dynamic_cast<FocusScopeNode*>(n)) s->focusedChild = node;
  root_.host().setTextInputClient(node ? node->textInput : nullptr);
  std::set<FocusNode*> changed;
  for (FocusNode* n : before)
    if (std::find(after.begin(), after.end(), n) == after.end()) changed.insert(n);
  for (FocusNode* n : after)
    if (std::find(before.begin(), before.end(), n) == before.end()) changed.insert(n);
  if (!before.empty()) changed.insert(before.front());
  if (!after.empty()) changed.insert(after.front());
  for (FocusNode* n : changed) n->notify();
}

bool FocusManager::focusable(FocusNode* n) const {
  if (!n->attached() || !n->canRequestFocus || n->skipTraversal) return false;
  for (FocusNode* p = n->parent_; p; p = p->parent_)
    if (!p->descendantsAreFocusable) return false;
  return true;
}

std::vector<FocusNode*> FocusManager::traversalOrder(FocusScopeNode& scope) {
  // Tree order of the elements that carry nodes, keeping the nodes whose nearest scope is this one.
  std::vector<FocusNode*> order;
  Element* start = scope.context() ? scope.context() : root_.rootElement();
  if (!start) return order;
  std::function<void(Element&)> walk = [&](Element& e) {
    auto it = attached_.find(&e);
    if (it != attached_.end() && it->second != &scope && scopeOf(it->second) == &scope && focusable(it->second))
      order.push_back(it->second);
    e.visitChildren([&](Element& c) {
      if (e.showsChild(c)) walk(c);
    });
  };
  walk(*start);
  return order;
}

bool FocusManager::next(bool forward) {
  FocusScopeNode* scope = primary_ ? scopeOf(primary_) : &rootScope_;
  auto order = traversalOrder(*scope);
  if (order.empty()) return false;
  auto it = std::find(order.begin(), order.end(), primary_);
  FocusNode* target;
  if (it == order.end())
    target = forward ? order.front() : order.back();
  else if (forward)
    target = (it + 1 == order.end()) ? order.front() : *(it + 1);
  else
    target = (it == order.begin()) ? order.back() : *(it - 1);
  focus(target);
  return true;
}

bool FocusManager::handleKey(const KeyEvent& e) {
  bool handled = false;
  auto handlers = globalHandlers_;
  for (auto& [id, fn] : handlers) handled = fn(e) || handled;
  if (handled) return true;
  for (FocusNode* n = primary_; n; n = n->parent_) {
    if (!n->onKey) continue;
    KeyResult r = n->onKey(*n, e);
    if (r == KeyResult::handled) return true;
    if (r == KeyResult::skipRemaining) return false;
  }
  if (e.type != KeyType::up && (e.key == keys::tab || e.key == keys::isoLeftTab) && !(e.modifiers & (kControl | kAlt)))
    return next(!(e.modifiers & kShift) && e.key != keys::isoLeftTab);
  return false;
}

int FocusManager::addGlobalKeyHandler(std::function<bool(const KeyEvent&)> fn) {
  globalHandlers_[nextHandler_] = std::move(fn);
  return nextHandler_++;
}

void FocusManager::removeGlobalKeyHandler(int id) { globalHandlers_.erase(id); }

namespace {

class FocusState : public State<Focus> {
 public:
  FocusNode* node() const { return node_; }
  void initState() override {
    if (!component().node) own_ = std::make_unique<FocusNode>();
    attach();
    if (component().autofocus) {
      std::weak_ptr<int> alive = life();
      root().addPostFrameCallback([this, alive] {
        if (!alive.expired() && node_) node_->requestFocus();
      });
    }
  }
  void didUpdateComponent(const Focus& old) override {
    if (old.node != component().node) {
      detach();
      if (!component().node && !own_) own_ = std::make_unique<FocusNode>();
      attach();
    } else {
      configure();
    }
  }
  void deactivate() override { detach(); }
  void activate() override { attach(); }
  void dispose() override { detach(); }
  Child build(BuildContext&) override { return component().child; }

 private:
  void configure() {
    if (component().canRequestFocus) node_->canRequestFocus = *component().canRequestFocus;
    if (component().skipTraversal) node_->skipTraversal = *component().skipTraversal;
    if (component().onKey) node_->onKey = component().onKey;
  }
  void attach() {
    node_ = component().node ? component().node : own_.get();
    nodeLife_ = node_->life();
    configure();
    auto* parentState = context().findAncestorState<FocusState>();
    root().focus().attach(*node_, context(), parentState ? parentState->node() : nullptr);
    had_ = node_->hasFocus();
    listener_ = node_->addListener([this] {
      bool f = node_->hasFocus();
      if (f == had_) return;
      had_ = f;
      if (component().onFocusChange) component().onFocusChange(f);
    });
  }
  void detach() {
    if (!node_) return;
    if (nodeLife_.expired()) {
      node_ = nullptr;
      return;
    }
    node_->removeListener(listener_);
    if (node_->context() == &context()) root().focus().detach(*node_);
    node_ = nullptr;
  }
  std::unique_ptr<FocusNode> own_;
  FocusNode* node_ = nullptr;
  std::weak_ptr<int> nodeLife_;
  int listener_ = 0;
  bool had_ = false;
};

}  // namespace

std::unique_ptr<StateBase> Focus::createState() const { return std::make_unique<FocusState>(); }

bool Activator::matches(const KeyEvent& e) const {
  if (e.type == KeyType::up || (e.type == KeyType::repeat && !includeRepeats)) return false;
  int mask = kShift | kControl | kAlt | kMeta;
  return e.key == key && (e.modifiers & mask) == (modifiers & mask);
}

Child Shortcuts::build(BuildContext&) const {
  auto f = std::make_shared<Focus>(child);
  f->canRequestFocus = false;
  f->skipTraversal = true;
  auto bindingsCopy = bindings;
  f->onKey = [bindingsCopy](FocusNode&, const KeyEvent& e) {
    for (auto& [a, fn] : bindingsCopy) {
      if (a.matches(e)) {
        fn();
        return KeyResult::handled;
      }
    }
    return KeyResult::ignored;
  };
  return f;
}

}  // namespace engine::ui

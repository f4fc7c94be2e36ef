#include "engine/ui/focus.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <unordered_set>

#include "engine/ui/element.h"
#include "engine/ui/host.h"
#include "engine/ui/ui_root.h"

namespace engine::ui {

namespace {

// Kept to the end of the process: nodes in statics may go after every other static.
struct LiveNodes {
  std::mutex lock;
  std::unordered_set<const FocusNode*> nodes;
};
LiveNodes& liveNodes() {
  static auto* live = new LiveNodes;
  return *live;
}

}  // namespace

FocusNode::FocusNode(std::string debugLabel) : debugLabel(std::move(debugLabel)) {
  LiveNodes& live = liveNodes();
  std::lock_guard lock(live.lock);
  live.nodes.insert(this);
}

FocusNode::~FocusNode() {
  if (manager_) manager_->detach(*this);
  LiveNodes& live = liveNodes();
  std::lock_guard lock(live.lock);
  live.nodes.erase(this);
}

bool FocusNode::exists(const FocusNode* node) {
  if (!node) return false;
  LiveNodes& live = liveNodes();
  std::lock_guard lock(live.lock);
  return live.nodes.count(node) > 0;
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
  if (auto* scope = dynamic_cast<FocusScopeNode*>(this)) {
    FocusNode* last = scope->focusedChild();
    if (last && last->manager_ == manager_) {
      manager_->focus(last);
      return;
    }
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
  // A listener may remove another listener, or drop the node itself.
  std::weak_ptr<int> alive = life_;
  std::vector<int> ids;
  for (auto& [id, fn] : listeners_) ids.push_back(id);
  for (int id : ids) {
    if (alive.expired()) return;
    auto it = listeners_.find(id);
    if (it == listeners_.end()) continue;
    auto fn = it->second;
    fn();
  }
}

FocusManager::FocusManager(UiRoot& root) : root_(root) { rootScope_.manager_ = this; }

FocusManager::~FocusManager() {
  primary_ = nullptr;
  for (auto& [element, node] : attached_) {
    node->manager_ = nullptr;
    node->element_ = nullptr;
    node->parent_ = nullptr;
  }
  attached_.clear();
  rootScope_.manager_ = nullptr;
}

void FocusManager::attach(FocusNode& node, Element& element, FocusNode* parent) {
  if (&node == &rootScope_) return;
  if (node.manager_ && node.manager_ != this) node.manager_->detach(node);
  auto held = attached_.find(&element);
  if (held != attached_.end() && held->second != &node) detach(*held->second);
  if (parent && (parent->manager_ != this || parent == &node)) parent = nullptr;
  FocusNode* newParent = parent ? parent : &rootScope_;
  if (node.manager_ == this) {
    // Already placed elsewhere (a new place is built before the old one lets go): it moves here.
    if (node.element_ != &element) attached_.erase(node.element_);
    forget(node, node.parent_);
  }
  node.manager_ = this;
  node.element_ = &element;
  node.parent_ = newParent;
  attached_[&element] = &node;
  if (primary_ && node.hasFocus())
    for (FocusNode* n = node.parent_; n; n = n->parent_)
      if (auto* s = dynamic_cast<FocusScopeNode*>(n)) s->focusedChild_ = primary_;
}

void FocusManager::forget(FocusNode& node, FocusNode* from) {
  for (FocusNode* n = from; n; n = n->parent_)
    if (auto* s = dynamic_cast<FocusScopeNode*>(n); s && s->focusedChild() == &node) s->focusedChild_ = {};
}

void FocusManager::detach(FocusNode& node) {
  if (node.manager_ != this || &node == &rootScope_) return;
  if (primary_ && node.hasFocus()) {
    // Listeners hear of the lost focus and may drop the node (which then detached itself).
    std::weak_ptr<int> alive = node.life_;
    focus(nullptr);
    if (alive.expired() || node.manager_ != this) return;
  }
  forget(node, node.parent_);
  auto it = attached_.find(node.element_);
  if (it != attached_.end() && it->second == &node) attached_.erase(it);
  // Nodes inside this one may stay a little longer (an overlay removed after its owner): they hang on
  // this node's parent instead of a node that may be gone.
  for (auto& [element, inner] : attached_)
    if (inner->parent_ == &node) inner->parent_ = node.parent_;
  node.manager_ = nullptr;
  node.element_ = nullptr;
  node.parent_ = nullptr;
}

void FocusManager::release(Element& element) {
  auto it = attached_.find(&element);
  if (it != attached_.end()) detach(*it->second);
}

void FocusManager::textInputChanged(FocusNode& node) {
  if (&node == primary_) root_.host().setTextInputClient(node.textInput);
}

FocusScopeNode* FocusManager::scopeOf(FocusNode* node) {
  for (FocusNode* n = node ? node->parent_ : nullptr; n; n = n->parent_)
    if (auto* s = dynamic_cast<FocusScopeNode*>(n)) return s;
  return &rootScope_;
}

void FocusManager::focus(FocusNode* node) {
  if (node && node->manager_ != this) return;
  if (node == primary_) return;
  std::vector<FocusNode*> before, after;
  for (FocusNode* n = primary_; n; n = n->parent_) before.push_back(n);
  for (FocusNode* n = node; n; n = n->parent_) after.push_back(n);
  primary_ = node;
  for (FocusNode* n = node ? node->parent_ : nullptr; n; n = n->parent_)
    if (auto* s = dynamic_cast<FocusScopeNode*>(n)) s->focusedChild_ = node;
  root_.host().setTextInputClient(node ? node->textInput : nullptr);
  std::set<FocusNode*> changed;
  for (FocusNode* n : before)
    if (std::find(after.begin(), after.end(), n) == after.end()) changed.insert(n);
  for (FocusNode* n : after)
    if (std::find(before.begin(), before.end(), n) == before.end()) changed.insert(n);
  if (!before.empty()) changed.insert(before.front());
  if (!after.empty()) changed.insert(after.front());
  // A listener may drop any of these nodes.
  std::vector<FocusNodeRef> toTell(changed.begin(), changed.end());
  for (const FocusNodeRef& r : toTell)
    if (FocusNode* n = r.get()) n->notify();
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
  // A handler may drop nodes on the way (a field that submits and is rebuilt).
  std::vector<FocusNodeRef> chain;
  for (FocusNode* n = primary_; n; n = n->parent_) chain.emplace_back(n);
  for (const FocusNodeRef& ref : chain) {
    FocusNode* n = ref.get();
    if (!n || !n->onKey) continue;
    auto onKey = n->onKey;
    KeyResult r = onKey(*n, e);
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
  FocusNode* node() const { return node_.get(); }
  void initState() override {
    attach();
    if (component().autofocus) {
      std::weak_ptr<int> alive = life();
      root().addPostFrameCallback([this, alive] {
        if (alive.expired()) return;
        if (FocusNode* n = node_.get()) n->requestFocus();
      });
    }
  }
  void didUpdateComponent(const Focus&) override {
    // Compared through the life token: a new node may sit where a freed one was.
    if (node_.get() != wanted()) {
      detach();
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
  FocusNode* wanted() {
    if (FocusNode::exists(component().node)) return component().node;
    if (!own_) own_ = std::make_unique<FocusNode>();
    return own_.get();
  }
  void configure() {
    FocusNode* n = node_.get();
    if (!n) return;
    if (component().canRequestFocus) n->canRequestFocus = *component().canRequestFocus;
    if (component().skipTraversal) n->skipTraversal = *component().skipTraversal;
    if (component().onKey) n->onKey = component().onKey;
  }
  void attach() {
    FocusNode* n = wanted();
    node_ = n;
    configure();
    auto* parentState = context().findAncestorState<FocusState>();
    root().focus().attach(*n, context(), parentState ? parentState->node() : nullptr);
    had_ = n->hasFocus();
    listener_ = n->addListener([this] {
      FocusNode* self = node_.get();
      bool f = self && self->hasFocus();
      if (f == had_) return;
      had_ = f;
      if (component().onFocusChange) component().onFocusChange(f);
    });
  }
  void detach() {
    if (FocusNode* n = node_.get()) n->removeListener(listener_);
    node_ = {};
    // Lets go of whatever this place still carries; a node that moved on is left where it is now.
    root().focus().release(context());
  }
  std::unique_ptr<FocusNode> own_;
  FocusNodeRef node_;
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

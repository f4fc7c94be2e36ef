#pragma once

#include <memory>
#include <string>

namespace engine::ui {

class Element;
class StateBase;

struct GlobalKeyData {
  Element* element = nullptr;
  std::string label;
};

// Identifies a component among its siblings (a local key) or across the whole tree (a global key).
class Key {
 public:
  Key() = default;
  Key(std::string local) : local_(std::move(local)) {}
  Key(const char* local) : local_(local) {}
  bool empty() const { return !global_ && local_.empty(); }
  bool isGlobal() const { return global_ != nullptr; }
  const std::string& local() const { return local_; }
  bool operator==(const Key& o) const { return global_ == o.global_ && local_ == o.local_; }

 protected:
  std::string local_;
  std::shared_ptr<GlobalKeyData> global_;
  friend class Element;
  friend class UiRoot;
};

// A key unique in the whole tree: the subtree it marks keeps its element and state even when it moves to
// another parent within one frame. Copies share identity.
class GlobalKey : public Key {
 public:
  explicit GlobalKey(std::string label = {}) { global_ = std::make_shared<GlobalKeyData>(GlobalKeyData{nullptr, std::move(label)}); }
  Element* currentElement() const { return global_->element; }
  StateBase* currentStateBase() const;
  template <typename T>
  T* currentState() const {
    return dynamic_cast<T*>(currentStateBase());
  }
};

}  // namespace engine::ui

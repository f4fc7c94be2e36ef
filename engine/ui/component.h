#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/ui/key.h"

namespace engine::ui {

class Component;
class Element;
class UiRoot;
using BuildContext = Element;
using Child = std::shared_ptr<const Component>;
using Children = std::vector<Child>;

// An immutable description of part of the interface. Elements keep the live instance; a component with
// the same type and key as the one before updates that instance rather than replacing it.
class Component : public std::enable_shared_from_this<Component> {
 public:
  virtual ~Component() = default;
  Child self() const { return shared_from_this(); }
  virtual std::unique_ptr<Element> createElement() const = 0;
  Key key;
};

template <typename T>
std::shared_ptr<T> keyed(Key key, std::shared_ptr<T> component) {
  component->key = std::move(key);
  return component;
}

bool canUpdate(const Component& a, const Component& b);

class StatelessComponent : public Component {
 public:
  virtual Child build(BuildContext& context) const = 0;
  std::unique_ptr<Element> createElement() const override;
};

class StatefulElement;

class StateBase {
 public:
  virtual ~StateBase() = default;
  virtual void initState() {}
  virtual void didChangeDependencies() {}
  virtual void dispose() {}
  // The subtree left the tree for now (it may come back within the frame, moved by a global key).
  virtual void deactivate() {}
  virtual void activate() {}
  virtual Child build(BuildContext& context) = 0;

  bool mounted() const { return element_ != nullptr; }
  BuildContext& context() const;
  UiRoot& root() const;
  // Runs fn and rebuilds this state's subtree in the next frame. Asked during layout or paint, both wait
  // until that frame is over.
  void setState(const std::function<void()>& fn = {});
  // Expires when the state is disposed: callbacks that outlive a frame check it first.
  std::weak_ptr<int> life() const { return life_; }

 protected:
  const Component* componentBase() const { return component_; }
  virtual void didUpdateComponentBase(const Component& old) = 0;

 private:
  friend class StatefulElement;
  StatefulElement* element_ = nullptr;
  const Component* component_ = nullptr;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// T is the stateful component type; component() is its current configuration.
template <typename T>
class State : public StateBase {
 public:
  const T& component() const { return static_cast<const T&>(*componentBase()); }
  virtual void didUpdateComponent(const T& /*old*/) {}

 private:
  void didUpdateComponentBase(const Component& old) override { didUpdateComponent(static_cast<const T&>(old)); }
};

class StatefulComponent : public Component {
 public:
  virtual std::unique_ptr<StateBase> createState() const = 0;
  std::unique_ptr<Element> createElement() const override;
};

// Publishes a value to its subtree; components that read it through dependOn are rebuilt when an update
// says it changed, and no others.
class InheritedComponent : public Component {
 public:
  explicit InheritedComponent(Child child) : child(std::move(child)) {}
  virtual bool updateShouldNotify(const InheritedComponent& old) const = 0;
  std::unique_ptr<Element> createElement() const override;
  Child child;
};

}  // namespace engine::ui

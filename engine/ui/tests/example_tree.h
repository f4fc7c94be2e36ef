#pragma once

// A small example tree shared by the framework's tests.

#include <functional>
#include <memory>
#include <string>

#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"

namespace engine::ui::testing {

template <typename T, typename... A>
std::shared_ptr<T> make(A&&... a) {
  return std::make_shared<T>(std::forward<A>(a)...);
}

// A stateful leaf that counts its own lifecycle, so tests see whether state survived.
class Counter : public StatefulComponent {
 public:
  explicit Counter(std::string label, double height = 20) : label(std::move(label)), height(height) {}
  std::unique_ptr<StateBase> createState() const override;
  std::string label;
  double height;
};

class CounterState : public State<Counter> {
 public:
  static inline int created = 0, disposed = 0;
  int count = 0;
  int builds = 0;
  void initState() override { ++created; }
  void dispose() override { ++disposed; }
  Child build(BuildContext&) override {
    ++builds;
    return make<SizedBox>(std::nullopt, component().height, make<Text>(component().label + ":" + std::to_string(count)));
  }
};

inline std::unique_ptr<StateBase> Counter::createState() const { return std::make_unique<CounterState>(); }

// A stateful parent whose build function the test swaps.
class Swap : public StatefulComponent {
 public:
  explicit Swap(std::function<Child()> builder) : builder(std::move(builder)) {}
  std::unique_ptr<StateBase> createState() const override;
  std::function<Child()> builder;
};

class SwapState : public State<Swap> {
 public:
  std::function<Child()> override;
  void rebuild(std::function<Child()> b) {
    setState([&] { override = std::move(b); });
  }
  Child build(BuildContext&) override { return override ? override() : component().builder(); }
};

inline std::unique_ptr<StateBase> Swap::createState() const { return std::make_unique<SwapState>(); }

}  // namespace engine::ui::testing

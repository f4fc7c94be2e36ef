#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace core {

// Tells registered listeners that something changed. Each listener is held by a `Listening` handle; the
// listener is gone when its handle is, so no callback outlives the object that registered it.
class Notifier {
 public:
  class Listening {
   public:
    Listening() = default;
    Listening(Listening&& other) noexcept { *this = std::move(other); }
    Listening& operator=(Listening&& other) noexcept;
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;
    ~Listening() { cancel(); }
    void cancel();

   private:
    friend class Notifier;
    struct Registry;
    Listening(std::weak_ptr<Registry> registry, int id) : registry_(std::move(registry)), id_(id) {}
    std::weak_ptr<Registry> registry_;
    int id_ = 0;
  };

  Notifier();
  virtual ~Notifier() = default;
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  [[nodiscard]] Listening listen(std::function<void()> listener);
  int listenerCount() const;

 protected:
  // Listeners added while notifying wait for the next change; ones cancelled meanwhile are skipped.
  void notifyListeners();

 private:
  std::shared_ptr<Listening::Registry> registry_;
};

// One value whose listeners hear when it changes.
template <typename T>
class Observed : public Notifier {
 public:
  explicit Observed(T initial) : value_(std::move(initial)) {}
  const T& value() const { return value_; }
  void set(T value) {
    if (value == value_) return;
    value_ = std::move(value);
    notifyListeners();
  }

 private:
  T value_;
};

}  // namespace core

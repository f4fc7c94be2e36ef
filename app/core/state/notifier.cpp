#include "app/core/state/notifier.h"

#include <vector>

namespace core {

struct Notifier::Listening::Registry {
  std::map<int, std::shared_ptr<std::function<void()>>> listeners;
  int nextId = 1;
};

Notifier::Listening& Notifier::Listening::operator=(Listening&& other) noexcept {
  if (this != &other) {
    cancel();
    registry_ = std::move(other.registry_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void Notifier::Listening::cancel() {
  if (auto registry = registry_.lock()) registry->listeners.erase(id_);
  registry_.reset();
  id_ = 0;
}

Notifier::Notifier() : registry_(std::make_shared<Listening::Registry>()) {}

Notifier::Listening Notifier::listen(std::function<void()> listener) {
  const int id = registry_->nextId++;
  registry_->listeners.emplace(id, std::make_shared<std::function<void()>>(std::move(listener)));
  return Listening(registry_, id);
}

int Notifier::listenerCount() const {
  return static_cast<int>(registry_->listeners.size());
}

void Notifier::notifyListeners() {
  // A listener may cancel others or destroy this notifier's owner: keep the registry and the snapshot alive.
  auto registry = registry_;
  std::vector<std::pair<int, std::weak_ptr<std::function<void()>>>> snapshot;
  for (const auto& [id, fn] : registry->listeners)
    snapshot.emplace_back(id, fn);
  for (const auto& [id, weak] : snapshot) {
    auto fn = weak.lock();
    if (fn && registry->listeners.count(id)) (*fn)();
  }
}

}  // namespace core

#include "app/people/me/app_me_store.h"

#include "app/core/state/app_state.h"

namespace me {

std::string AppMeStore::choice(const std::string& key, const std::string& fallback) const {
  return state_.choice(key, fallback);
}

void AppMeStore::set(const std::string& key, const std::string& value) {
  state_.set(key, value);
}

}  // namespace me

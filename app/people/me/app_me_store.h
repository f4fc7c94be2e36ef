#pragma once

#include "app/net/account/me_store.h"

namespace core {
class AppState;
}

namespace me {

// The profile's values in the app's settings.
class AppMeStore : public net::MeStore {
 public:
  explicit AppMeStore(core::AppState& state) : state_(state) {}
  std::string choice(const std::string& key, const std::string& fallback = {}) const override;
  void set(const std::string& key, const std::string& value) override;

 private:
  core::AppState& state_;
};

}  // namespace me

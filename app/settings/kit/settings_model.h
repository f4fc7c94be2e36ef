#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "app/looks/app_state_choices.h"
#include "app/looks/choices.h"

namespace settings {

// The shared, refreshable facts the settings screens show: the app's choices and which kind of device this
// is. Until the app state arrives this wraps any looks::Choices; changes made through it tell its listeners,
// and the screens rebuild on them.
class SettingsModel {
 public:
  explicit SettingsModel(looks::Choices& state, bool phone = false) : state_(&state), phone_(phone) {}
  // Over the app state: every change of a setting, from anywhere, rebuilds what shows the model.
  explicit SettingsModel(looks::AppStateChoices& state, bool phone = false)
      : state_(&state), phone_(phone), listening_(state.state().listen([this] { tell(); })) {}
  SettingsModel(const SettingsModel&) = delete;
  SettingsModel& operator=(const SettingsModel&) = delete;

  // Also tells its listeners when something a section source watches changes.
  void watch(const std::function<int(std::function<void()>)>& listen, std::function<void(int)> unlisten) {
    watches_.emplace_back(listen([this] { tell(); }), std::move(unlisten));
  }
  ~SettingsModel() {
    for (auto& [id, unlisten] : watches_)
      if (unlisten) unlisten(id);
  }

  looks::Choices& state() const { return *state_; }
  bool onPhone() const { return phone_; }

  int addListener(std::function<void()> fn) {
    listeners_[next_] = std::move(fn);
    return next_++;
  }
  void removeListener(int id) { listeners_.erase(id); }
  // Asks everything that shows the model to build again.
  void notify() { tell(); }
  void set(const std::string& key, const std::string& value) {
    state_->set(key, value);
    // The app state tells its listeners itself; other choices need telling here.
    if (!listening_.has_value()) tell();
  }
  void setFlag(const std::string& key, bool on) { set(key, on ? "on" : "off"); }

 private:
  void tell() {
    auto copy = listeners_;
    for (auto& [id, fn] : copy)
      fn();
  }

  looks::Choices* state_;
  bool phone_;
  std::map<int, std::function<void()>> listeners_;
  int next_ = 1;
  std::vector<std::pair<int, std::function<void(int)>>> watches_;
  std::optional<core::Notifier::Listening> listening_;
};

}  // namespace settings

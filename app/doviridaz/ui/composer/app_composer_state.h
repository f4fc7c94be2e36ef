#pragma once

// The composer's view of the app: its flags and kept choices read from `AppState`, and the emoji table read
// once from the app's assets. Composer hosts hand these to the shortcode suggester and the emoji picker.

#include <memory>

#include "app/core/state/app_state.h"
#include "app/doviridaz/message/choice_store.h"
#include "app/doviridaz/ui/composer/emoji_shortcode_suggester.h"

namespace doviridaz {

class AppComposerState : public ComposerAppState, public ChoiceStore {
 public:
  explicit AppComposerState(core::AppState* state) : state_(state) {}
  bool flag(std::string_view name, bool fallback) const override {
    return state_ ? state_->flag(name, fallback) : fallback;
  }
  ChoiceStore& choices() override { return *this; }
  std::string choice(std::string_view key, std::string_view fallback) const override {
    return state_ ? state_->choice(key, fallback) : std::string(fallback);
  }
  void set(std::string_view key, std::string_view value) override {
    if (state_) state_->set(key, value);
  }

 private:
  core::AppState* state_;
};

// The app's emoji table from its asset folder; a table that cannot be read stays absent.
EmojiTableSource appEmojiTable();

}  // namespace doviridaz

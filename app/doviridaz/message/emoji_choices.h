#pragma once

#include <string>
#include <vector>

#include "app/doviridaz/message/choice_store.h"

namespace doviridaz {

// The user's recent emoji and skin tone, read from and written straight to the settings store.
class EmojiChoices {
 public:
  explicit EmojiChoices(ChoiceStore& store) : store_(&store) {}

  // Puts the emoji first in the recent list, which keeps 32.
  void used(const std::u16string& emoji);
  // Newest first.
  std::vector<std::u16string> recent() const;
  // 0 for none, 1 to 5 for the tones; an unreadable value reads 0.
  int tone() const;
  // Stored clamped to 0..5.
  void setTone(int tone);

 private:
  ChoiceStore* store_;
};

}  // namespace doviridaz

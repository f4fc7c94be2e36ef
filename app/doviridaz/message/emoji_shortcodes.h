#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/doviridaz/message/edit_state.h"
#include "app/doviridaz/message/emoji_data.h"

namespace doviridaz {

// One shortcode suggestion: the entry and the code (lower-cased) it matched through.
struct ShortcodeMatch {
  EmojiEntry entry;
  std::u16string code;
};

// The shortcode index of one emoji table.
class EmojiShortcodes {
 public:
  // Built on first use and shared while anyone holds it or the table.
  static std::shared_ptr<const EmojiShortcodes> of(const std::shared_ptr<const EmojiData>& table);
  explicit EmojiShortcodes(std::shared_ptr<const EmojiData> table);

  // The emoji listed under a code, without regard to case.
  std::optional<std::u16string> emojiFor(std::u16string_view code) const;
  // At most 6 suggestions, best first; `recent` is newest first.
  std::vector<ShortcodeMatch> match(std::u16string_view query,
                                    const std::vector<std::u16string>& recent) const;
  // The edit with a shortcode just closed by its second colon replaced by its emoji, or none.
  std::optional<EditState> expand(const EditState& before, const EditState& after) const;

 private:
  std::shared_ptr<const EmojiData> table_;
  std::map<std::u16string, const EmojiEntry*> byCode_;
};

}  // namespace doviridaz

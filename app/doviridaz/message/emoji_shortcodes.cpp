#include "app/doviridaz/message/emoji_shortcodes.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <mutex>
#include <tuple>

#include "app/doviridaz/message/shortcode_query.h"

namespace doviridaz {
namespace {

constexpr std::size_t kSuggested = 6;

std::u16string lower(std::u16string_view text) {
  icu::UnicodeString folded(false, text.data(), static_cast<int32_t>(text.size()));
  folded.toLower(icu::Locale::getRoot());
  return std::u16string(folded.getBuffer(), static_cast<std::size_t>(folded.length()));
}

}  // namespace

std::shared_ptr<const EmojiShortcodes> EmojiShortcodes::of(const std::shared_ptr<const EmojiData>& table) {
  struct Made {
    std::weak_ptr<const EmojiData> table;
    std::weak_ptr<const EmojiShortcodes> index;
  };
  static std::mutex guard;
  static std::vector<Made> made;
  const std::lock_guard lock(guard);
  std::erase_if(made, [](const Made& item) { return item.table.expired(); });
  for (const auto& item : made) {
    if (item.table.lock() == table) {
      if (auto index = item.index.lock()) {
        return index;
      }
    }
  }
  auto index = std::make_shared<const EmojiShortcodes>(table);
  std::erase_if(made, [&](const Made& item) { return item.table.lock() == table; });
  made.push_back({table, index});
  return index;
}

EmojiShortcodes::EmojiShortcodes(std::shared_ptr<const EmojiData> table) : table_(std::move(table)) {
  for (const auto& entry : table_->entries) {
    for (const auto& code : entry.shortcodes) {
      byCode_.emplace(lower(code), &entry);  // the first entry listing a code keeps it
    }
  }
}

std::optional<std::u16string> EmojiShortcodes::emojiFor(std::u16string_view code) const {
  const auto found = byCode_.find(lower(code));
  if (found == byCode_.end()) {
    return std::nullopt;
  }
  return found->second->emoji;
}

std::vector<ShortcodeMatch> EmojiShortcodes::match(std::u16string_view query,
                                                   const std::vector<std::u16string>& recent) const {
  const auto wanted = lower(query);
  if (wanted.empty()) {
    return {};
  }
  struct Graded {
    int grade;
    std::size_t recentPlace;
    std::size_t codeLength;
    std::size_t order;
    std::u16string code;
  };
  std::vector<Graded> graded;
  for (std::size_t order = 0; order < table_->entries.size(); ++order) {
    const auto& entry = table_->entries[order];
    std::optional<Graded> best;
    for (const auto& shortcode : entry.shortcodes) {
      auto code = lower(shortcode);
      const auto at = code.find(wanted);
      if (at == std::u16string::npos) {
        continue;
      }
      const int grade = code == wanted ? 0 : at == 0 ? 1 : 2;
      if (!best || grade < best->grade || (grade == best->grade && code.size() < best->codeLength)) {
        best = Graded{grade, 0, code.size(), order, std::move(code)};
      }
    }
    if (!best) {
      continue;
    }
    best->recentPlace =
        static_cast<std::size_t>(std::find(recent.begin(), recent.end(), entry.emoji) - recent.begin());
    graded.push_back(std::move(*best));
  }
  std::sort(graded.begin(), graded.end(), [](const Graded& a, const Graded& b) {
    return std::tie(a.grade, a.recentPlace, a.codeLength, a.order) <
           std::tie(b.grade, b.recentPlace, b.codeLength, b.order);
  });
  std::vector<ShortcodeMatch> matches;
  for (std::size_t i = 0; i < graded.size() && i < kSuggested; ++i) {
    matches.push_back(ShortcodeMatch{table_->entries[graded[i].order], graded[i].code});
  }
  return matches;
}

std::optional<EditState> EmojiShortcodes::expand(const EditState& before, const EditState& after) const {
  const int oldLength = static_cast<int>(before.text.size());
  const int newLength = static_cast<int>(after.text.size());
  const int caret = after.end();
  if (!after.collapsed() || !after.valid() || newLength - oldLength < 1 || newLength - oldLength > 2 ||
      caret < 1) {
    return std::nullopt;
  }
  const int closing = caret - 1;
  if (after.text[closing] != u':') {
    return std::nullopt;
  }
  int prefix = 0;
  while (prefix < oldLength && prefix < newLength && before.text[prefix] == after.text[prefix]) {
    ++prefix;
  }
  if (closing < prefix) {
    return std::nullopt;  // the colon was there before this edit
  }
  const auto query = ShortcodeQuery::at(after.text, closing);
  if (!query || query->start >= prefix) {
    return std::nullopt;  // the whole code arrived in this one edit, as a paste does
  }
  const auto emoji = emojiFor(query->text);
  if (!emoji) {
    return std::nullopt;
  }
  EditState expanded;
  expanded.text = after.text.substr(0, static_cast<std::size_t>(query->start)) + *emoji +
                  after.text.substr(static_cast<std::size_t>(caret));
  expanded.base = expanded.extent = query->start + static_cast<int>(emoji->size());
  return expanded;
}

}  // namespace doviridaz

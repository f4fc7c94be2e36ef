#include "app/doviridaz/message/mention_edit.h"

#include <algorithm>

namespace doviridaz {
namespace {

std::u16string_view from(std::u16string_view text, int at) {
  return text.substr(static_cast<std::size_t>(at));
}
std::u16string_view upTo(std::u16string_view text, int at) {
  return text.substr(0, static_cast<std::size_t>(at));
}

}  // namespace

EditRegion MentionEdit::region(std::u16string_view oldText, std::u16string_view newText,
                               std::optional<int> newCaret, std::optional<int> oldEnd,
                               std::optional<int> oldStart) {
  const int oldLength = static_cast<int>(oldText.size());
  const int newLength = static_cast<int>(newText.size());
  if (oldStart && oldEnd && newCaret && 0 <= *oldStart && *oldStart <= *oldEnd && *oldEnd <= oldLength &&
      0 <= *newCaret && *newCaret <= newLength && newLength - *newCaret == oldLength - *oldEnd) {
    // The selection was replaced by what was typed or pasted.
    const int start = std::min(*oldStart, *newCaret);
    if (upTo(oldText, start) == upTo(newText, start) && from(newText, *newCaret) == from(oldText, *oldEnd)) {
      return {start, *oldEnd, *newCaret};
    }
  }
  if (oldStart && oldEnd && newCaret && *oldStart == *newCaret && *oldEnd == *newCaret &&
      newLength < oldLength && *newCaret >= 0 && *newCaret <= newLength) {
    // A forward delete.
    const int caret = *newCaret;
    const int removed = oldLength - newLength;
    if (upTo(oldText, caret) == upTo(newText, caret) &&
        from(newText, caret) == from(oldText, caret + removed)) {
      return {caret, caret + removed, caret};
    }
  }
  const int shorter = std::min(oldLength, newLength);
  int prefix = 0;
  while (prefix < shorter && oldText[prefix] == newText[prefix]) {
    ++prefix;
  }
  int suffix = 0;
  while (suffix < shorter - prefix && oldText[oldLength - 1 - suffix] == newText[newLength - 1 - suffix]) {
    ++suffix;
  }
  return {prefix, oldLength - suffix, newLength - suffix};
}

MentionEdit MentionEdit::of(const std::vector<Mention>& mentions, std::u16string_view newText,
                            std::optional<int> newCaret, std::u16string_view oldText,
                            std::optional<int> oldEnd, std::optional<int> oldStart) {
  const auto changed = region(oldText, newText, newCaret, oldEnd, oldStart);
  const auto overlaps = [](const Mention& mention, int start, int end) {
    return mention.start < end && mention.end() > start;
  };
  if (changed.newEnd == changed.start && changed.start < changed.oldEnd) {
    int wideStart = changed.start;
    int wideEnd = changed.oldEnd;
    bool cut = false;
    for (const auto& mention : mentions) {
      if (overlaps(mention, changed.start, changed.oldEnd)) {
        cut = cut || mention.start < changed.start || mention.end() > changed.oldEnd;
        wideStart = std::min(wideStart, mention.start);
        wideEnd = std::max(wideEnd, mention.end());
      }
    }
    wideStart = std::max(wideStart, 0);
    wideEnd = std::min(wideEnd, static_cast<int>(oldText.size()));
    if (cut) {
      // Removing part of a mention removes all of it: a half name would point at the wrong person.
      MentionEdit widened;
      widened.text = std::u16string(upTo(oldText, wideStart)) + std::u16string(from(oldText, wideEnd));
      widened.caret = wideStart;
      for (const auto& mention : mentions) {
        if (overlaps(mention, wideStart, wideEnd)) {
          continue;
        }
        widened.mentions.push_back(mention.start >= wideEnd ? mention.moved(wideStart - wideEnd) : mention);
      }
      return widened;
    }
  }
  MentionEdit fitted;
  const int shift = static_cast<int>(newText.size()) - static_cast<int>(oldText.size());
  for (const auto& mention : mentions) {
    if (overlaps(mention, changed.start, changed.oldEnd)) {
      continue;
    }
    fitted.mentions.push_back(mention.end() <= changed.start ? mention : mention.moved(shift));
  }
  return fitted;
}

}  // namespace doviridaz

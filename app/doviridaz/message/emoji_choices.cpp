#include "app/doviridaz/message/emoji_choices.h"

#include <algorithm>
#include <charconv>

#include "app/doviridaz/message/utf16.h"

namespace doviridaz {
namespace {

constexpr char kRecentKey[] = "emoji_recent";
constexpr char kToneKey[] = "emoji_tone";
constexpr std::size_t kKept = 32;

}  // namespace

void EmojiChoices::used(const std::u16string& emoji) {
  auto list = recent();
  std::erase(list, emoji);
  list.insert(list.begin(), emoji);
  if (list.size() > kKept) {
    list.resize(kKept);
  }
  std::u16string joined;
  for (const auto& item : list) {
    if (!joined.empty()) {
      joined += u' ';
    }
    joined += item;
  }
  store_->set(kRecentKey, toUtf8(joined));
}

std::vector<std::u16string> EmojiChoices::recent() const {
  const auto stored = toUtf16(store_->choice(kRecentKey, ""));
  std::vector<std::u16string> list;
  std::size_t from = 0;
  while (from <= stored.size()) {
    const auto space = stored.find(u' ', from);
    const auto piece =
        stored.substr(from, space == std::u16string::npos ? std::u16string::npos : space - from);
    if (!piece.empty()) {
      list.push_back(piece);
    }
    if (space == std::u16string::npos) {
      break;
    }
    from = space + 1;
  }
  return list;
}

int EmojiChoices::tone() const {
  const auto stored = store_->choice(kToneKey, "0");
  int value = 0;
  const auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), value);
  return error == std::errc() && end == stored.data() + stored.size() ? value : 0;
}

void EmojiChoices::setTone(int tone) {
  store_->set(kToneKey, std::to_string(std::clamp(tone, 0, 5)));
}

}  // namespace doviridaz

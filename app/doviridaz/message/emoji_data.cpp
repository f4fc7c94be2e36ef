#include "app/doviridaz/message/emoji_data.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <mutex>
#include <optional>

#include "app/doviridaz/message/utf16.h"
#include "base/failure.h"
#include "base/private_file.h"

namespace doviridaz {
namespace {

constexpr std::size_t kFound = 80;
constexpr double kNewestVersion = 15;

std::vector<std::string_view> split(std::string_view text, char at) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  while (true) {
    const auto found = text.find(at, from);
    parts.push_back(
        text.substr(from, found == std::string_view::npos ? std::string_view::npos : found - from));
    if (found == std::string_view::npos) {
      return parts;
    }
    from = found + 1;
  }
}

std::vector<std::u16string> words(std::string_view column, bool underscoresAreSpaces) {
  std::vector<std::u16string> out;
  for (const auto piece : split(column, ' ')) {
    if (piece.empty()) {
      continue;
    }
    auto word = toUtf16(piece);
    if (underscoresAreSpaces) {
      std::replace(word.begin(), word.end(), u'_', u' ');
    }
    out.push_back(std::move(word));
  }
  return out;
}

std::string_view trimmed(std::string_view text) {
  const auto white = " \t\r\n\v\f";
  const auto from = text.find_first_not_of(white);
  if (from == std::string_view::npos) {
    return {};
  }
  return text.substr(from, text.find_last_not_of(white) - from + 1);
}

bool isWhite(char16_t c) {
  return u_isUWhiteSpace(c) != 0;
}

std::u16string lower(std::u16string_view text) {
  icu::UnicodeString folded(false, text.data(), static_cast<int32_t>(text.size()));
  folded.toLower(icu::Locale::getRoot());
  return std::u16string(folded.getBuffer(), static_cast<std::size_t>(folded.length()));
}

bool startsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

int score(std::u16string_view word, const EmojiEntry& entry, std::u16string_view name,
          const std::vector<std::u16string_view>& nameWords, const std::vector<std::u16string>& keywords) {
  const auto any = [](const auto& list, auto test) { return std::any_of(list.begin(), list.end(), test); };
  if (any(entry.shortcodes, [&](const auto& code) { return code == word; }) || name == word) {
    return 100;
  }
  if (any(entry.shortcodes, [&](const auto& code) { return startsWith(code, word); })) {
    return 60;
  }
  if (any(nameWords, [&](const auto& part) { return startsWith(part, word); })) {
    return 50;
  }
  if (any(keywords, [&](const auto& keyword) { return keyword == word; })) {
    return 45;
  }
  if (any(keywords, [&](const auto& keyword) { return startsWith(keyword, word); })) {
    return 30;
  }
  return name.find(word) != std::u16string_view::npos ? 15 : 0;
}

}  // namespace

EmojiData EmojiData::parse(std::string_view text) {
  EmojiData table;
  for (const auto line : split(text, '\n')) {
    const auto columns = split(line, '\t');
    if (columns.size() < 7 || columns[0].empty()) {
      continue;
    }
    double version = 0;
    const auto versionText = columns[2];
    if (std::from_chars(versionText.data(), versionText.data() + versionText.size(), version).ec !=
            std::errc() ||
        !(version == version)) {
      version = 0;
    }
    if (version > kNewestVersion) {
      continue;
    }
    int group = 0;
    if (std::from_chars(columns[1].data(), columns[1].data() + columns[1].size(), group).ec != std::errc()) {
      group = 0;
    }
    table.entries.push_back(EmojiEntry{toUtf16(columns[0]), group, toUtf16(columns[3]),
                                       words(columns[4], true), words(columns[5], false),
                                       words(trimmed(columns[6]), false)});
  }
  return table;
}

std::shared_ptr<const EmojiData> EmojiData::load(const std::filesystem::path& assetFolder) {
  static std::mutex guard;
  static std::shared_ptr<const EmojiData> loaded;
  static bool failed = false;
  static const std::string kUnreadable = "The emoji table could not be read.";
  const std::lock_guard lock(guard);
  if (loaded) {
    return loaded;
  }
  if (!failed) {
    std::optional<base::Bytes> bytes;
    try {
      bytes = base::readFileBytes(assetFolder / "assets" / "emoji" / "emoji.tsv");
    } catch (const std::exception&) {
      bytes.reset();
    }
    if (bytes) {
      loaded = std::make_shared<const EmojiData>(
          parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
      return loaded;
    }
    failed = true;
  }
  throw zelko::Failure(kUnreadable);
}

std::vector<EmojiEntry> EmojiData::search(std::u16string_view query) const {
  auto wanted = lower(query);
  std::u16string_view q = wanted;
  while (!q.empty() && isWhite(q.front())) {
    q.remove_prefix(1);
  }
  while (!q.empty() && isWhite(q.back())) {
    q.remove_suffix(1);
  }
  if (!q.empty() && q.front() == u':') {
    q.remove_prefix(1);
  }
  if (!q.empty() && q.back() == u':') {
    q.remove_suffix(1);
  }
  std::vector<std::u16string_view> queryWords;
  std::size_t at = 0;
  while (at < q.size()) {
    while (at < q.size() && isWhite(q[at])) {
      ++at;
    }
    const std::size_t from = at;
    while (at < q.size() && !isWhite(q[at])) {
      ++at;
    }
    if (at > from) {
      queryWords.push_back(q.substr(from, at - from));
    }
  }
  if (queryWords.empty()) {
    return {};
  }
  std::vector<std::pair<int, const EmojiEntry*>> scored;
  for (const auto& entry : entries) {
    const auto name = lower(entry.name);
    std::vector<std::u16string_view> nameWords;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
      if (i == name.size() || name[i] == u' ' || name[i] == u':' || name[i] == u'-') {
        nameWords.push_back(std::u16string_view(name).substr(from, i - from));
        from = i + 1;
      }
    }
    std::vector<std::u16string> keywords;
    for (const auto& keyword : entry.keywords) {
      keywords.push_back(lower(keyword));
    }
    int total = 0;
    for (const auto word : queryWords) {
      const int points = score(word, entry, name, nameWords, keywords);
      if (points == 0) {
        total = 0;
        break;
      }
      total += points;
    }
    if (total > 0) {
      scored.emplace_back(total, &entry);
    }
  }
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<EmojiEntry> found;
  for (std::size_t i = 0; i < scored.size() && i < kFound; ++i) {
    found.push_back(*scored[i].second);
  }
  return found;
}

}  // namespace doviridaz

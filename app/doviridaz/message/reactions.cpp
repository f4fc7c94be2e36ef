#include "app/doviridaz/message/reactions.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <set>

#include "app/doviridaz/message/text_pattern.h"
#include "app/doviridaz/message/utf16.h"

namespace doviridaz {
namespace {

constexpr std::size_t kLongestReaction = 2000;
constexpr int kLookBack = 400;
constexpr std::size_t kLongestQuoted = 120;
constexpr std::size_t kQuotedCut = 100;

struct Word {
  std::u16string_view emoji;
  std::u16string_view verb;
  std::u16string_view noun;
};

constexpr std::array<Word, 6> kWords{{
    {u"\u2764\uFE0F", u"Loved", u"a heart"},
    {u"\U0001F44D", u"Liked", u"a like"},
    {u"\U0001F44E", u"Disliked", u"a dislike"},
    {u"\U0001F602", u"Laughed at", u"a laugh"},
    {u"\u203C\uFE0F", u"Emphasized", u"an exclamation"},
    {u"\u2753", u"Questioned", u"a question mark"},
}};

// Read verbs in the order they are tried, with their emoji.
constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 7> kVerbsRead{{
    {u"loved", u"\u2764\uFE0F"},
    {u"liked", u"\U0001F44D"},
    {u"disliked", u"\U0001F44E"},
    {u"laughed at", u"\U0001F602"},
    {u"emphasized", u"\u203C\uFE0F"},
    {u"emphasised", u"\u203C\uFE0F"},
    {u"questioned", u"\u2753"},
}};

constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 8> kNounsRead{{
    {u"a heart", u"\u2764\uFE0F"},
    {u"a like", u"\U0001F44D"},
    {u"a dislike", u"\U0001F44E"},
    {u"a laugh", u"\U0001F602"},
    {u"an exclamation", u"\u203C\uFE0F"},
    {u"an exclamation mark", u"\u203C\uFE0F"},
    {u"an emphasis", u"\u203C\uFE0F"},
    {u"a question mark", u"\u2753"},
}};

constexpr std::u16string_view kOpeners = u"\"\u201C\u201D\u201E\u201F'\u2018\u2019";
constexpr std::u16string_view kClosers = u"\"\u201C\u201D\u201F'\u2018\u2019";

const TextPattern& mediaNoun() {
  static const TextPattern pattern(
      u"^(an? )(image|photo|picture|video|gif|attachment|movie|sticker|audio message|voice message)$", true);
  return pattern;
}

const TextPattern& reactedForm() {
  static const TextPattern pattern(u"^Reacted (.+?) to (.+)$", TextPattern::Options{true, true});
  return pattern;
}

const TextPattern& removedForm() {
  static const TextPattern pattern(u"^Removed (.+?) from (.+)$", TextPattern::Options{true, true});
  return pattern;
}

const TextPattern& bareForm() {
  static const TextPattern pattern(u"^(\\S+) to (.+)$", TextPattern::Options{false, true});
  return pattern;
}

bool isWhite(char16_t c) {
  return u_isUWhiteSpace(c) != 0;
}

std::u16string_view trim(std::u16string_view text) {
  while (!text.empty() && isWhite(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isWhite(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

std::u16string lower(std::u16string_view text) {
  icu::UnicodeString folded(false, text.data(), static_cast<int32_t>(text.size()));
  folded.toLower(icu::Locale::getRoot());
  return std::u16string(folded.getBuffer(), static_cast<std::size_t>(folded.length()));
}

std::u16string_view slice(std::u16string_view text, const TextRange& range) {
  return text.substr(static_cast<std::size_t>(range.start),
                     static_cast<std::size_t>(range.end - range.start));
}

bool emojiCodePoint(UChar32 c) {
  return c >= 0x1F000 || (c >= 0x2190 && c <= 0x2BFF) || c == 0x00A9 || c == 0x00AE || c == 0x200D ||
         c == 0x203C || c == 0x2049 || c == 0x20E3 || c == 0xFE0F || (c >= 0xE0020 && c <= 0xE007F);
}

// The target of a reaction text, quoted or named as media; none when it is neither.
std::optional<ParsedReaction> withTarget(std::u16string_view emoji, std::u16string_view target,
                                         bool removed) {
  const auto trimmed = trim(target);
  if (trimmed.size() >= 2 && kOpeners.find(trimmed.front()) != std::u16string_view::npos &&
      kClosers.find(trimmed.back()) != std::u16string_view::npos) {
    const auto inner = trimmed.substr(1, trimmed.size() - 2);
    if (!trim(inner).empty()) {
      return ParsedReaction{toUtf8(emoji), toUtf8(inner), false, removed};
    }
  }
  if (mediaNoun().matchAt(trimmed, 0)) {
    return ParsedReaction{toUtf8(emoji), std::nullopt, true, removed};
  }
  return std::nullopt;
}

std::u16string normalised(std::u16string_view text) {
  std::u16string out;
  bool gap = false;
  for (char16_t c : text) {
    if (c == 0x201C || c == 0x201D || c == 0x201E || c == 0x201F) {
      c = u'"';
    } else if (c == 0x2018 || c == 0x2019) {
      c = u'\'';
    }
    if (isWhite(c)) {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) {
      out += u' ';
    }
    gap = false;
    out += c;
  }
  return lower(out);
}

bool same(std::u16string_view quote, std::u16string_view body) {
  if (quote.empty() || body.empty()) {
    return false;
  }
  if (quote == body) {
    return true;
  }
  std::u16string_view cut;
  if (quote.ends_with(u"\u2026")) {
    cut = quote.substr(0, quote.size() - 1);
  } else if (quote.ends_with(u"...")) {
    cut = quote.substr(0, quote.size() - 3);
  } else {
    return false;
  }
  cut = trim(cut);
  return cut.size() >= 3 && body.starts_with(cut);
}

// The text without any code point that is an emoji on its own.
std::u16string bare(std::u16string_view text) {
  std::u16string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t from = i;
    UChar32 c = 0;
    U16_NEXT(text.data(), i, text.size(), c);
    if (!emojiCodePoint(c)) {
      out.append(text.substr(from, i - from));
    }
  }
  return out;
}

std::string digitsOf(std::string_view who) {
  std::string digits;
  for (const char c : who) {
    if (c >= '0' && c <= '9') {
      digits += c;
    }
  }
  return digits.size() > 10 ? digits.substr(digits.size() - 10) : digits;
}

bool samePerson(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) {
    return a.empty() && b.empty();
  }
  const auto left = digitsOf(a);
  return left.empty() ? a == b : left == digitsOf(b);
}

const Word* wordFor(std::u16string_view emoji) {
  for (const auto& word : kWords) {
    if (word.emoji == emoji) {
      return &word;
    }
  }
  return nullptr;
}

}  // namespace

bool isEmojiRun(std::u16string_view text, int max) {
  if (text.empty()) {
    return false;
  }
  int count = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    UChar32 c = 0;
    U16_NEXT(text.data(), i, text.size(), c);
    if (++count > max || !emojiCodePoint(c)) {
      return false;
    }
  }
  return true;
}

bool isEmojiRun(std::string_view text, int max) {
  return isEmojiRun(std::u16string_view(toUtf16(text)), max);
}

std::optional<ParsedReaction> parseReaction(std::string_view text) {
  const auto whole = toUtf16(text);
  const auto trimmed = trim(whole);
  if (trimmed.empty() || trimmed.size() > kLongestReaction) {
    return std::nullopt;
  }
  const auto lowered = lower(trimmed);
  for (const auto& [verb, emoji] : kVerbsRead) {
    if (lowered.size() > verb.size() && lowered.starts_with(verb) && lowered[verb.size()] == u' ') {
      if (auto found = withTarget(emoji, trimmed.substr(verb.size() + 1), false)) {
        return found;
      }
    }
  }
  if (const auto groups = reactedForm().groups(trimmed);
      !groups.empty() && isEmojiRun(slice(trimmed, groups[1]))) {
    if (auto found = withTarget(slice(trimmed, groups[1]), slice(trimmed, groups[2]), false)) {
      return found;
    }
  }
  if (const auto groups = removedForm().groups(trimmed); !groups.empty()) {
    const auto named = slice(trimmed, groups[1]);
    const auto noun = lower(named);
    std::optional<std::u16string_view> emoji;
    for (const auto& [read, nounEmoji] : kNounsRead) {
      if (read == noun) {
        emoji = nounEmoji;
        break;
      }
    }
    if (!emoji && isEmojiRun(named)) {
      emoji = named;
    }
    if (emoji) {
      if (auto found = withTarget(*emoji, slice(trimmed, groups[2]), true)) {
        return found;
      }
    }
  }
  if (const auto groups = bareForm().groups(trimmed);
      !groups.empty() && isEmojiRun(slice(trimmed, groups[1]))) {
    if (auto found = withTarget(slice(trimmed, groups[1]), slice(trimmed, groups[2]), false)) {
      return found;
    }
  }
  return std::nullopt;
}

bool quoteMatches(std::string_view quote, std::string_view body) {
  const auto quote16 = toUtf16(quote);
  const auto body16 = toUtf16(body);
  if (same(normalised(quote16), normalised(body16))) {
    return true;
  }
  const auto bareQuote = normalised(bare(quote16));
  return bareQuote.size() >= 2 && same(bareQuote, normalised(bare(body16)));
}

Folded foldReactions(const std::vector<core::Message>& messages) {
  Folded folded;
  std::set<std::string> foldedKeys;
  const int count = static_cast<int>(messages.size());
  for (int i = count - 1; i >= 0; --i) {
    const auto& message = messages[i];
    if (!message.parts.empty()) {
      continue;
    }
    const auto parsed = parseReaction(message.body);
    if (!parsed) {
      continue;
    }
    const core::Message* target = nullptr;
    for (int j = i + 1; j < count && j <= i + kLookBack && !target; ++j) {
      const auto& earlier = messages[j];
      if (foldedKeys.contains(earlier.key())) {
        continue;
      }
      if (parsed->media ? !earlier.parts.empty() : quoteMatches(*parsed->quote, earlier.body)) {
        target = &earlier;
      }
    }
    if (!target) {
      continue;  // stays in the thread as the text it is
    }
    foldedKeys.insert(message.key());
    const std::string who = message.outgoing ? "" : message.address;
    auto& list = folded.reactions[target->key()];
    std::erase_if(list, [&](const Reaction& reaction) {
      return reaction.emoji == parsed->reaction && samePerson(reaction.who, who);
    });
    if (!parsed->removed) {
      list.push_back(Reaction{parsed->reaction, who, message.date});
    }
    if (list.empty()) {
      folded.reactions.erase(target->key());
    }
  }
  for (const auto& message : messages) {
    if (message.reactions.empty() || foldedKeys.contains(message.key())) {
      continue;
    }
    auto& list = folded.reactions[message.key()];
    for (const auto& emoji : message.reactions) {
      const bool held =
          std::any_of(list.begin(), list.end(), [&](const Reaction& r) { return r.emoji == emoji; });
      if (!held) {
        list.push_back(Reaction{emoji, "?", message.date});
      }
    }
  }
  for (const auto& message : messages) {
    if (!foldedKeys.contains(message.key())) {
      folded.messages.push_back(message);
    }
  }
  return folded;
}

std::string reactionText(std::string_view emoji, const core::Message& target, bool removed) {
  const auto body16 = toUtf16(target.body);
  auto body = std::u16string(trim(body16));
  std::u16string described;
  if (!body.empty()) {
    if (body.size() > kLongestQuoted) {
      body = std::u16string(trim(std::u16string_view(body).substr(0, kQuotedCut))) + u"\u2026";
    }
    described = u"\u201C" + body + u"\u201D";
  } else {
    const bool video =
        std::any_of(target.parts.begin(), target.parts.end(),
                    [](const core::Attachment& part) { return part.type.starts_with("video/"); });
    described = video ? u"a video" : u"an image";
  }
  const auto emoji16 = toUtf16(emoji);
  const Word* word = wordFor(emoji16);
  std::u16string text;
  if (removed) {
    text = u"Removed " + (word ? std::u16string(word->noun) : emoji16) + u" from " + described;
  } else if (word) {
    text = std::u16string(word->verb) + u" " + described;
  } else {
    text = u"Reacted " + emoji16 + u" to " + described;
  }
  return toUtf8(text);
}

std::optional<std::string> reactionSnippet(std::string_view text) {
  const auto parsed = parseReaction(text);
  if (!parsed) {
    return std::nullopt;
  }
  const std::string target = parsed->media ? "a picture" : "\u201C" + *parsed->quote + "\u201D";
  return (parsed->removed ? "Removed " + parsed->reaction + " from "
                          : "Reacted " + parsed->reaction + " to ") +
         target;
}

}  // namespace doviridaz

#include "app/doviridaz/message/emoticons.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <utility>

namespace doviridaz {
namespace {

constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 35> kEmoticons{{
    {u":)", u"\U0001F642"},  {u":-)", u"\U0001F642"}, {u"(:", u"\U0001F642"},   {u":D", u"\U0001F603"},
    {u":-D", u"\U0001F603"}, {u"xD", u"\U0001F606"},  {u"XD", u"\U0001F606"},   {u";)", u"\U0001F609"},
    {u";-)", u"\U0001F609"}, {u":P", u"\U0001F61B"},  {u":p", u"\U0001F61B"},   {u":-P", u"\U0001F61B"},
    {u":-p", u"\U0001F61B"}, {u";P", u"\U0001F61C"},  {u";p", u"\U0001F61C"},   {u":O", u"\U0001F62E"},
    {u":o", u"\U0001F62E"},  {u":-O", u"\U0001F62E"}, {u":-o", u"\U0001F62E"},  {u":(", u"\U0001F641"},
    {u":-(", u"\U0001F641"}, {u":'(", u"\U0001F622"}, {u">:(", u"\U0001F620"},  {u":|", u"\U0001F610"},
    {u":-|", u"\U0001F610"}, {u":/", u"\U0001F615"},  {u":-/", u"\U0001F615"},  {u":*", u"\U0001F618"},
    {u":-*", u"\U0001F618"}, {u"B-)", u"\U0001F60E"}, {u":S", u"\U0001F616"},   {u"<3", u"\u2764\uFE0F"},
    {u"</3", u"\U0001F494"}, {u"o/", u"\U0001F44B"},  {u"\\o/", u"\U0001F64C"},
}};

bool breaking(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n';
}

// The emoticon ending at `end`, as [start, end), when one stands there outside inline code.
std::optional<std::pair<int, std::u16string_view>> candidate(std::u16string_view text, int end) {
  int start = end;
  while (start > 0 && !breaking(text[start - 1])) {
    --start;
  }
  const auto emoji = Emoticons::emojiFor(
      text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
  if (!emoji) {
    return std::nullopt;
  }
  const auto ticks = std::count(text.begin(), text.begin() + start, u'`');
  if (ticks % 2 != 0) {
    return std::nullopt;  // inside inline code an emoticon is code
  }
  return std::make_pair(start, *emoji);
}

}  // namespace

std::optional<std::u16string_view> Emoticons::emojiFor(std::u16string_view emoticon) {
  for (const auto& [text, emoji] : kEmoticons) {
    if (text == emoticon) {
      return emoji;
    }
  }
  return std::nullopt;
}

std::optional<EditState> Emoticons::expand(const EditState& before, const EditState& after) {
  const int caret = after.end();
  if (!after.collapsed() || !after.valid() || after.text.size() != before.text.size() + 1 || caret < 2) {
    return std::nullopt;
  }
  const char16_t typed = after.text[caret - 1];
  if (!breaking(typed)) {
    return std::nullopt;
  }
  auto without = after.text;
  without.erase(static_cast<std::size_t>(caret - 1), 1);
  if (without != before.text) {
    return std::nullopt;
  }
  const auto found = candidate(after.text, caret - 1);
  if (!found) {
    return std::nullopt;
  }
  const auto [start, emoji] = *found;
  EditState expanded;
  expanded.text = after.text.substr(0, static_cast<std::size_t>(start)) + std::u16string(emoji) +
                  after.text.substr(static_cast<std::size_t>(caret - 1));
  expanded.base = expanded.extent = start + static_cast<int>(emoji.size()) + 1;
  return expanded;
}

std::u16string Emoticons::finished(std::u16string_view text) {
  int end = static_cast<int>(text.size());
  while (end > 0 && u_isUWhiteSpace(text[end - 1])) {
    --end;
  }
  const auto found = candidate(text, end);
  if (!found) {
    return std::u16string(text);
  }
  return std::u16string(text.substr(0, static_cast<std::size_t>(found->first))) +
         std::u16string(found->second) + std::u16string(text.substr(static_cast<std::size_t>(end)));
}

}  // namespace doviridaz

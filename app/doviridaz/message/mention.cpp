#include "app/doviridaz/message/mention.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace doviridaz {
namespace {

constexpr int kMostKept = 30;
constexpr std::size_t kMostRead = 120;
constexpr int kLongest = 81;  // "@" and a written name of 80

bool validId(std::string_view id) {
  if (id.empty() || id.size() > 64) {
    return false;
  }
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           c == '.' || c == ':' || c == '-';
  });
}

bool isHigh(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool isLow(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}
bool isWhite(char16_t c) {
  return u_isUWhiteSpace(c) != 0;
}

bool fits(const Mention& mention, std::u16string_view text) {
  const int length = static_cast<int>(text.size());
  if (mention.length < 2 || mention.length > kLongest || mention.end() > length || !validId(mention.id)) {
    return false;
  }
  const auto stretch =
      text.substr(static_cast<std::size_t>(mention.start), static_cast<std::size_t>(mention.length));
  if (stretch[0] != u'@' || stretch.find(u'\n') != std::u16string_view::npos) {
    return false;
  }
  if (mention.end() < length && isLow(text[mention.end()]) && isHigh(text[mention.end() - 1])) {
    return false;  // would cut a character in two
  }
  return !isWhite(stretch.front()) && !isWhite(stretch.back());
}

}  // namespace

base::Json Mention::toJson() const {
  return base::Json::array({start, length, id});
}

std::string Mention::toString() const {
  return "Mention(" + std::to_string(start) + "+" + std::to_string(length) + " " + id + ")";
}

Mention Mention::moved(int by) const {
  return Mention{start + by, length, id};
}

std::vector<Mention> Mention::checked(const std::vector<Mention>& mentions, std::u16string_view text) {
  auto sorted = mentions;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Mention& a, const Mention& b) {
    return a.start != b.start ? a.start < b.start : a.length < b.length;
  });
  std::vector<Mention> kept;
  int runningEnd = 0;
  for (const auto& mention : sorted) {
    if (static_cast<int>(kept.size()) >= kMostKept) {
      break;
    }
    if (mention.start < runningEnd || !fits(mention, text)) {
      continue;
    }
    kept.push_back(mention);
    runningEnd = mention.end();
  }
  return kept;
}

std::vector<Mention> Mention::listFromJson(const base::Json& json, std::u16string_view text) {
  if (!json.is_array()) {
    return {};
  }
  std::vector<Mention> read;
  for (std::size_t i = 0; i < json.size() && i < kMostRead; ++i) {
    const auto& element = json[i];
    if (!element.is_array() || element.size() != 3 || !element[0].is_number_integer() ||
        !element[1].is_number_integer() || !element[2].is_string()) {
      continue;
    }
    const auto start = element[0].get<std::int64_t>();
    const auto length = element[1].get<std::int64_t>();
    // Numbers beyond any text's size cannot fit; keep them out of int's way.
    if (start < -1 || start > INT32_MAX / 2 || length < 0 || length > INT32_MAX / 2) {
      continue;
    }
    read.push_back(Mention{static_cast<int>(start), static_cast<int>(length), element[2].get<std::string>()});
  }
  return checked(read, text);
}

base::Json Mention::listToJson(const std::vector<Mention>& mentions) {
  auto list = base::Json::array();
  for (const auto& mention : mentions) {
    list.push_back(mention.toJson());
  }
  return list;
}

std::vector<Mention> Mention::trimmed(const std::vector<Mention>& mentions, std::u16string_view text) {
  std::size_t from = 0;
  std::size_t to = text.size();
  while (from < to && isWhite(text[from])) {
    ++from;
  }
  while (to > from && isWhite(text[to - 1])) {
    --to;
  }
  std::vector<Mention> moved;
  for (const auto& mention : mentions) {
    moved.push_back(mention.moved(-static_cast<int>(from)));
  }
  return checked(moved, text.substr(from, to - from));
}

}  // namespace doviridaz

#include "app/settings/kit/kit_utils.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include <map>

#include "app/settings/kit/settings_finder.h"
#include "base/bytes.h"

namespace settings {

namespace {

std::string decimal(double v) {
  char text[64];
  if (v < 100 && std::floor(v) != v)
    std::snprintf(text, sizeof text, "%.1f", v);
  else
    std::snprintf(text, sizeof text, "%.0f", std::round(v));
  return text;
}

struct PictureCache {
  std::list<std::pair<std::string, std::shared_ptr<const std::vector<std::uint8_t>>>> order;  // oldest first
  std::map<std::string, decltype(order)::iterator> index;
};

PictureCache& pictures() {
  static PictureCache cache;
  return cache;
}

}  // namespace

std::string meterBytes(std::int64_t count) {
  if (count >= 1000000000) return decimal(count / 1e9) + " GB";
  if (count < 1000000) return std::to_string(static_cast<std::int64_t>(std::ceil(count / 1000.0))) + " KB";
  return decimal(count / 1e6) + " MB";
}

std::shared_ptr<const std::vector<std::uint8_t>> pictureBytes(const std::string& text) {
  auto& cache = pictures();
  auto found = cache.index.find(text);
  if (found != cache.index.end()) {
    cache.order.splice(cache.order.end(), cache.order, found->second);
    return found->second->second;
  }
  auto bytes = base::fromBase64(text);
  if (!bytes) return nullptr;
  auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
  cache.order.emplace_back(text, shared);
  cache.index[text] = std::prev(cache.order.end());
  while (cache.order.size() > 96) {
    cache.index.erase(cache.order.front().first);
    cache.order.pop_front();
  }
  return shared;
}

std::size_t pictureCacheSize() {
  return pictures().order.size();
}

int faceDecodeWidth(std::optional<double> devicePixelRatio, double width) {
  double ratio = devicePixelRatio.value_or(2);
  double px = std::ceil(width * ratio * 2);
  if (!std::isfinite(px)) return 4096;
  return static_cast<int>(std::clamp(px, 1.0, 4096.0));
}

std::vector<std::string> settingsWords(const std::string& text) {
  std::string folded = fold(text);
  std::vector<std::string> words;
  std::string current;
  const char* p = folded.c_str();
  const char* end = p + folded.size();
  while (p < end) {
    const char* next = g_utf8_find_next_char(p, end);
    if (!next) next = end;
    gunichar c = g_utf8_get_char_validated(p, next - p);
    bool wordChar =
        c != static_cast<gunichar>(-1) && c != static_cast<gunichar>(-2) &&
        (g_unichar_isalpha(c) || g_unichar_isdigit(c) || g_unichar_type(c) == G_UNICODE_LETTER_NUMBER ||
         g_unichar_type(c) == G_UNICODE_OTHER_NUMBER);
    if (wordChar) {
      // Letters beyond ASCII are lowered here too, so "Éclair" and "éclair" meet.
      gunichar lower = g_unichar_tolower(c);
      char buffer[8];
      int n = g_unichar_to_utf8(lower, buffer);
      current.append(buffer, n);
    } else if (!current.empty()) {
      words.push_back(std::move(current));
      current.clear();
    }
    p = next;
  }
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

bool settingsMatch(const std::string& query, const std::string& text) {
  auto wanted = settingsWords(query);
  if (wanted.empty()) return false;
  auto words = settingsWords(text);
  for (const auto& q : wanted) {
    bool found =
        std::any_of(words.begin(), words.end(), [&q](const std::string& w) { return w.rfind(q, 0) == 0; });
    if (!found) return false;
  }
  return true;
}

}  // namespace settings

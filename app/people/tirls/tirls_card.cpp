#include "app/people/tirls/tirls_card.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/net/sealing/net_crypto.h"

namespace me {
namespace {

bool hexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
bool space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string trimmed(const std::string& text) {
  std::size_t from = 0, to = text.size();
  while (from < to && space(text[from]))
    ++from;
  while (to > from && space(text[to - 1]))
    --to;
  return text.substr(from, to - from);
}

// The first `count` code points of UTF-8 text.
std::string firstPoints(const std::string& text, std::size_t count) {
  if (!g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr))
    return text.substr(0, std::min(text.size(), count));
  const char* end = text.c_str();
  for (std::size_t i = 0; i < count && *end; ++i)
    end = g_utf8_next_char(end);
  return std::string(text.c_str(), end);
}

std::size_t points(const std::string& text) {
  return g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)
             ? static_cast<std::size_t>(g_utf8_strlen(text.c_str(), -1))
             : text.size();
}

bool startsWith(const std::string& text, std::size_t at, const std::string& part) {
  return text.compare(at, part.size(), part) == 0;
}

}  // namespace

std::optional<TirlsCard> TirlsCard::of(const std::string& given) {
  const std::string text = trimmed(given);
  const std::string head = "I sent you ";
  if (!startsWith(text, 0, head)) return std::nullopt;
  std::size_t at = head.size();
  std::size_t digits = 0;
  while (at + digits < text.size() && text[at + digits] >= '0' && text[at + digits] <= '9')
    ++digits;
  if (digits < 1 || digits > 3) return std::nullopt;
  const std::int64_t n = std::stoll(text.substr(at, digits));
  at += digits;
  std::size_t after = std::string::npos;
  for (const char* word : {" tessarin.\n", " tirls.\n", " tirl.\n"})
    if (startsWith(text, at, word)) {
      after = at + std::string(word).size();
      break;
    }
  if (after == std::string::npos) return std::nullopt;
  // The rest is an optional note line and the receipt line, which ends the text.
  std::string rest = text.substr(after);
  std::string note;
  const auto newline = rest.find('\n');
  if (newline != std::string::npos) {
    note = rest.substr(0, newline);
    if (note.empty() || points(note) > 80) return std::nullopt;
    rest = rest.substr(newline + 1);
  }
  std::size_t idAt = std::string::npos;
  for (const char* word : {"Tessarin receipt: ", "Tirls receipt: "})
    if (startsWith(rest, 0, word)) idAt = std::string(word).size();
  if (idAt == std::string::npos) return std::nullopt;
  const std::string id = rest.substr(idAt);
  if (id.size() != 32 || !std::all_of(id.begin(), id.end(), hexDigit)) return std::nullopt;
  if (n < 1 || n > 100) return std::nullopt;
  return TirlsCard{n, note, id};
}

std::string TirlsCard::words() const {
  std::string out = "I sent you " + tirlsWords(n) + ".\n";
  const std::string tidied = tidyNote(note);
  if (!tidied.empty()) out += tidied + "\n";
  return out + "Tessarin receipt: " + id;
}

std::string TirlsCard::newId() {
  return net::NetCrypto::hex(net::NetCrypto::randomBytes(16));
}

std::string TirlsCard::preview(const std::string& text) {
  if (text.rfind("I sent you ", 0) != 0) return text;
  // The receipt line at the very end: white space, "Tessarin"/"Tirls" receipt: and up to 32 hex digits.
  std::size_t end = text.size();
  while (end > 0 && space(text[end - 1]))
    --end;
  std::size_t hexFrom = end;
  while (hexFrom > 0 && end - hexFrom < 32 && hexDigit(text[hexFrom - 1]))
    --hexFrom;
  for (std::size_t from = hexFrom;; ++from) {
    for (const std::string word : {"Tessarin receipt: ", "Tirls receipt: "}) {
      if (from >= word.size() && text.compare(from - word.size(), word.size(), word) == 0) {
        std::size_t start = from - word.size();
        while (start > 0 && space(text[start - 1]))
          --start;
        return text.substr(0, start);
      }
    }
    if (from == end) break;
  }
  return text;
}

std::string TirlsCard::tidyNote(const std::string& note) {
  std::string out;
  bool inSpace = false;
  for (const char c : note) {
    if (space(c)) {
      inSpace = true;
      continue;
    }
    if (inSpace && !out.empty()) out += ' ';
    inSpace = false;
    out += c;
  }
  if (points(out) > 80) out = trimmed(firstPoints(out, 80));
  return out;
}

std::string tirlsWords(std::int64_t n) {
  return std::to_string(n) + " tessarin";
}

std::string tirlsCount(std::int64_t n) {
  if (n > 9'999) {
    const double x = static_cast<double>(n) / 1000.0;
    if (x >= 100) return std::to_string(static_cast<std::int64_t>(std::llround(x))) + "k";
    const double tenths = static_cast<double>(std::llround(x * 10)) / 10.0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", tenths);
    std::string out = buffer;
    if (out.size() >= 2 && out.compare(out.size() - 2, 2, ".0") == 0) out.resize(out.size() - 2);
    return out + "k";
  }
  std::string out = std::to_string(n);
  if (out.size() == 4) out.insert(1, ",");
  return out;
}

}  // namespace me

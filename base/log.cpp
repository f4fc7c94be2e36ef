#include "base/log.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <mutex>

namespace base::log {
namespace {

constexpr std::string_view kRedacted = "[redacted]";
constexpr std::array<std::string_view, 15> kSecretNames = {
    "key",   "secret",        "token",     "password", "passphrase", "cookie",  "seed",  "mnemonic",
    "words", "authorization", "signature", "sig",      "pin",        "session", "bearer"};
// Shorter unbroken runs are ordinary words and ids; keys and tokens are longer.
constexpr std::size_t kLongRun = 32;

struct Config {
  std::mutex mutex;
  Redactor redactor;
  Sink sink;
  Level minimum = Level::info;
};

Config& config() {
  static Config c;
  return c;
}

bool isNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

bool isRunChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=' || c == '_' ||
         c == '-';
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A field name counts when one of its words (split at '_' and '-', or at case changes) names a secret.
bool namesSecret(std::string_view name) {
  std::string l = lower(name);
  for (auto secret : kSecretNames) {
    std::size_t pos = 0;
    while ((pos = l.find(secret, pos)) != std::string::npos) {
      const bool startOk = pos == 0 || !std::isalpha(static_cast<unsigned char>(l[pos - 1])) ||
                           std::isupper(static_cast<unsigned char>(name[pos]));
      const std::size_t end = pos + secret.size();
      const bool endOk =
          end == l.size() || !std::isalpha(static_cast<unsigned char>(l[end])) ||
          std::isupper(static_cast<unsigned char>(name[end])) ||
          (l[end] == 's' && (end + 1 == l.size() || !std::isalpha(static_cast<unsigned char>(l[end + 1]))));
      if (startOk && endOk) return true;
      pos = end;
    }
  }
  return false;
}

// Skips the value that starts at i: a quoted string or a run up to white space, ',', ';', '&', '}' or ']'.
std::size_t valueEnd(std::string_view s, std::size_t i) {
  if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
    const char quote = s[i];
    std::size_t j = i + 1;
    while (j < s.size() && s[j] != quote)
      j += (s[j] == '\\') ? 2 : 1;
    return std::min(j + 1, s.size());
  }
  std::size_t j = i;
  while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j])) && s[j] != ',' && s[j] != ';' &&
         s[j] != '&' && s[j] != '}' && s[j] != ']')
    ++j;
  return j;
}

std::string redactFields(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    if (!isNameChar(s[i])) {
      out += s[i++];
      continue;
    }
    std::size_t j = i;
    while (j < s.size() && isNameChar(s[j]))
      ++j;
    std::string_view name = s.substr(i, j - i);
    out.append(name);
    i = j;
    // "name"  :  value   |  name=value  |  name: value  |  Bearer value
    std::size_t k = i;
    if (k < s.size() && s[k] == '"') ++k;
    std::size_t sep = k;
    while (sep < s.size() && s[sep] == ' ')
      ++sep;
    const bool bearer = lower(name) == "bearer" && sep > k && sep < s.size();
    if (!bearer && (sep >= s.size() || (s[sep] != '=' && s[sep] != ':'))) continue;
    if (!namesSecret(name)) continue;
    std::size_t v = bearer ? sep : sep + 1;
    while (v < s.size() && s[v] == ' ')
      ++v;
    std::size_t end = valueEnd(s, v);
    if (end == v) continue;
    // "Authorization: Bearer x" carries the credential in the word after the scheme.
    const std::string scheme = lower(s.substr(v, end - v));
    if ((scheme == "bearer" || scheme == "basic") && end + 1 < s.size() && s[end] == ' ') {
      end = valueEnd(s, end + 1);
    }
    out.append(s.substr(i, v - i));
    const bool quoted = s[v] == '"' || s[v] == '\'';
    if (quoted) out += s[v];
    out.append(kRedacted);
    if (quoted && end > v + 1 && s[end - 1] == s[v]) out += s[v];
    i = end;
  }
  return out;
}

std::string redactLongRuns(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    if (!isRunChar(s[i])) {
      out += s[i++];
      continue;
    }
    std::size_t j = i;
    bool digit = false;
    while (j < s.size() && isRunChar(s[j])) {
      digit = digit || std::isdigit(static_cast<unsigned char>(s[j]));
      ++j;
    }
    // Paths and sentences are long too, but they hold no digits in most runs and break at '/'-free words.
    if (j - i >= kLongRun && digit) {
      out.append(kRedacted);
    } else {
      out.append(s.substr(i, j - i));
    }
    i = j;
  }
  return out;
}

const char* levelName(Level level) {
  switch (level) {
    case Level::debug:
      return "debug";
    case Level::info:
      return "info";
    case Level::warning:
      return "warning";
    case Level::error:
      return "error";
  }
  return "?";
}

}  // namespace

std::string redact(std::string_view message) {
  return redactLongRuns(redactFields(message));
}

void write(Level level, std::string_view domain, std::string_view message) {
  Config& c = config();
  std::lock_guard lock(c.mutex);
  if (level < c.minimum) return;
  const std::string line = c.redactor ? c.redactor(message) : redact(message);
  if (c.sink) {
    c.sink(level, domain, line);
    return;
  }
  std::fprintf(stderr, "[%s] %.*s: %s\n", levelName(level), static_cast<int>(domain.size()), domain.data(),
               line.c_str());
}

void setRedactor(Redactor redactor) {
  std::lock_guard lock(config().mutex);
  config().redactor = std::move(redactor);
}

void setSink(Sink sink) {
  std::lock_guard lock(config().mutex);
  config().sink = std::move(sink);
}

void setMinimumLevel(Level level) {
  std::lock_guard lock(config().mutex);
  config().minimum = level;
}

}  // namespace base::log

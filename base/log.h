#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace base::log {

enum class Level { debug, info, warning, error };

// Every line passes through the redactor before it reaches a sink, so a key, token, cookie or password
// that slips into a message never reaches a log.
using Redactor = std::function<std::string(std::string_view)>;
using Sink = std::function<void(Level, std::string_view domain, std::string_view line)>;

void write(Level level, std::string_view domain, std::string_view message);

inline void debug(std::string_view domain, std::string_view m) {
  write(Level::debug, domain, m);
}
inline void info(std::string_view domain, std::string_view m) {
  write(Level::info, domain, m);
}
inline void warning(std::string_view domain, std::string_view m) {
  write(Level::warning, domain, m);
}
inline void error(std::string_view domain, std::string_view m) {
  write(Level::error, domain, m);
}

// The built-in rules: values of fields whose name speaks of a secret (key, secret, token, password,
// passphrase, cookie, seed, mnemonic, words, authorization, signature, pin, session) in "name=value",
// "name: value" and JSON "name":"value" forms, bearer credentials, and long unbroken runs of hex or
// base64 letters (raw key material) become "[redacted]".
std::string redact(std::string_view message);

// Replaces the redactor (tests, or an area with its own secret shapes); nullptr restores the built-in one.
void setRedactor(Redactor redactor);
// Where lines go; the default writes to standard error. nullptr restores it.
void setSink(Sink sink);
void setMinimumLevel(Level level);

}  // namespace base::log

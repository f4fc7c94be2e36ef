#include "app/people/me/handle.h"

#include "base/bytes.h"
#include "crypto/sha256.h"

namespace me {
namespace {

constexpr std::string_view kNameKeyLabel = "zelko-name v1|";
constexpr std::string_view kHandleKeyLabel = "zelko-handle v1|";

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string trimmed(std::string_view text) {
  std::size_t from = 0, to = text.size();
  while (from < to && blank(text[from]))
    ++from;
  while (to > from && blank(text[to - 1]))
    --to;
  return std::string(text.substr(from, to - from));
}

std::string sha256Hex(const std::string& text) {
  return base::toHex(crypto::sha256(base::bytesOf(text)));
}

}  // namespace

std::string tidyHandle(std::string_view text) {
  std::string out = trimmed(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const auto first = out.find_first_not_of('@');
  out.erase(0, first == std::string::npos ? out.size() : first);
  return out;
}

bool goodUsername(std::string_view name) {
  const std::string tidied = tidyHandle(name);
  if (tidied.size() < 3 || tidied.size() > 20) return false;
  auto lowerOrDigit = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  if (!lowerOrDigit(tidied[0])) return false;
  for (const char c : tidied)
    if (!lowerOrDigit(c) && c != '.' && c != '_') return false;
  return tidied.find("..") == std::string::npos;
}

std::string nameKeyOf(std::string_view name) {
  return sha256Hex(std::string(kNameKeyLabel) + tidyHandle(name));
}

std::string handleKey(std::string_view network, std::string_view handle) {
  return sha256Hex(std::string(kHandleKeyLabel) + std::string(network) + "|" + tidyHandle(handle));
}

}  // namespace me

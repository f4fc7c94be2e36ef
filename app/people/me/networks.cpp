#include "app/people/me/networks.h"

#include <algorithm>

namespace me {
namespace {

bool lowerOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool digit(char c) {
  return c >= '0' && c <= '9';
}

// 1 to 64 of a-z, 0-9, ".", "_" and "-".
bool plainHandle(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return lowerOrDigit(c) || c == '.' || c == '_' || c == '-'; });
}

// Dot-separated labels of 1 to 63 of a-z, 0-9 and "-", each starting and ending with a letter or digit,
// the last of 2 to 24 letters.
bool hostName(std::string_view text) {
  std::size_t labels = 0;
  std::size_t from = 0;
  while (true) {
    const std::size_t dot = std::min(text.find('.', from), text.size());
    const std::string_view label = text.substr(from, dot - from);
    const bool last = dot == text.size();
    if (last) {
      if (labels == 0 || label.size() < 2 || label.size() > 24) return false;
      return std::all_of(label.begin(), label.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    }
    if (label.empty() || label.size() > 63 || !lowerOrDigit(label.front()) || !lowerOrDigit(label.back()))
      return false;
    if (!std::all_of(label.begin(), label.end(), [](char c) { return lowerOrDigit(c) || c == '-'; }))
      return false;
    ++labels;
    from = dot + 1;
  }
}

}  // namespace

const std::vector<Network>& networks() {
  static const std::vector<Network> all = {
      {"discord", "Discord", "indigo", "D", true, false, "", "username"},
      {"telegram", "Telegram", "cyan", "T", true, false, "", "username"},
      {"x", "X", "graphite", "X", true, false, "", "username"},
      {"bluesky", "Bluesky", "blue", "B", false, true, "your Bluesky bio (Edit profile › Description)",
       "someone.bsky.social"},
      {"mastodon", "Mastodon", "purple", "M", false, true,
       "your Mastodon bio, or one of its profile fields (Edit profile)", "someone@mastodon.social"},
      {"github", "GitHub", "slate", "G", false, true, "your GitHub bio (Edit profile › Bio)", "username"},
  };
  return all;
}

const Network& networkOf(std::string_view id) {
  for (const auto& n : networks())
    if (n.id == id) return n;
  return networks().front();
}

bool handleFits(std::string_view network, std::string_view handle) {
  if (network == "mastodon") {
    const auto at = handle.find('@');
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view user = handle.substr(0, at);
    return plainHandle(user) && hostName(handle.substr(at + 1));
  }
  if (network == "bluesky") return hostName(handle);
  return plainHandle(handle);
}

std::string tidyNumber(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  const bool plus = text.front() == '+';
  std::string digits;
  for (std::size_t i = plus ? 1 : 0; i < text.size(); ++i) {
    const char c = text[i];
    if (digit(c))
      digits += c;
    else if (c != ' ' && c != '(' && c != ')' && c != '.' && c != '-' && c != '\t')
      return {};
  }
  if (plus) return "+" + digits;
  if (digits.size() == 10) return "+1" + digits;
  if (digits.size() == 11 && digits.front() == '1') return "+" + digits;
  return digits;
}

bool numberFits(std::string_view number) {
  if (number.size() < 9 || number.size() > 16 || number.front() != '+' || number[1] < '1' || number[1] > '9')
    return false;
  if (!std::all_of(number.begin() + 1, number.end(), digit)) return false;
  if (number[1] == '1') return number.size() == 12 && number[2] >= '2';
  return true;
}

std::string showNumber(const std::string& number) {
  if (number.size() != 12 || number.rfind("+1", 0) != 0 ||
      !std::all_of(number.begin() + 1, number.end(), digit))
    return number;
  return "+1 (" + number.substr(2, 3) + ") " + number.substr(5, 3) + "-" + number.substr(8, 4);
}

}  // namespace me

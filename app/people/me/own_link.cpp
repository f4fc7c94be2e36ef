#include "app/people/me/own_link.h"

#include <glib.h>

#include <algorithm>

namespace me {
namespace {

constexpr const char* kSiteExample = "example.com";

// The code points of UTF-8 text; invalid bytes count one each.
std::vector<char32_t> codePoints(const std::string& text) {
  std::vector<char32_t> out;
  const char* p = text.c_str();
  const char* end = p + text.size();
  while (p < end) {
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      out.push_back(static_cast<unsigned char>(*p));
      ++p;
      continue;
    }
    out.push_back(c);
    p = g_utf8_next_char(p);
  }
  return out;
}

bool unseen(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

bool space(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || g_unichar_isspace(c);
}

std::string trimmed(const std::string& text) {
  const auto points = codePoints(text);
  std::size_t from = 0, to = points.size();
  while (from < to && space(points[from]))
    ++from;
  while (to > from && space(points[to - 1]))
    --to;
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    char buffer[8];
    const int n = g_unichar_to_utf8(points[i], buffer);
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

bool lowerOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Labels of 1 to 63 letters, digits or hyphens, each followed by a dot, starting and ending with a letter
// or digit; then a last label of 2 to 24, starting with a letter and ending with a letter or digit.
bool hostFits(std::string host) {
  for (char& c : host)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::vector<std::string> labels;
  std::size_t from = 0;
  while (true) {
    const std::size_t dot = host.find('.', from);
    labels.push_back(host.substr(from, dot == std::string::npos ? std::string::npos : dot - from));
    if (dot == std::string::npos) break;
    from = dot + 1;
  }
  if (labels.size() < 2) return false;
  auto inner = [](const std::string& l) {
    return std::all_of(l.begin(), l.end(), [](char c) { return lowerOrDigit(c) || c == '-'; });
  };
  for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
    const auto& l = labels[i];
    if (l.empty() || l.size() > 63 || !lowerOrDigit(l.front()) || !lowerOrDigit(l.back()) || !inner(l))
      return false;
  }
  const auto& last = labels.back();
  return last.size() >= 2 && last.size() <= 24 && last.front() >= 'a' && last.front() <= 'z' &&
         lowerOrDigit(last.back()) && inner(last);
}

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::optional<std::string> uriHost(const std::string& address) {
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  const char* host = g_uri_get_host(uri);
  std::optional<std::string> out = host ? std::optional<std::string>(host) : std::nullopt;
  g_uri_unref(uri);
  return out;
}

}  // namespace

base::Json OwnLink::toJson() const {
  return base::Json{{"l", label_}, {"u", address_}};
}

std::optional<std::vector<OwnLink>> OwnLink::listOf(const base::Json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<OwnLink> out;
  std::size_t looked = 0;
  for (const auto& entry : value) {
    if (looked++ >= 20) break;
    if (!entry.is_object() || !entry.contains("l") || !entry["l"].is_string() || !entry.contains("u") ||
        !entry["u"].is_string())
      continue;
    const std::string rawLabel = entry["l"].get<std::string>();
    const std::string address = entry["u"].get<std::string>();
    if (codePoints(rawLabel).size() > 96 || address.size() > 200) continue;
    const std::string label = tidyLabel(rawLabel);
    if (problemOf(label, address)) continue;
    if (std::any_of(out.begin(), out.end(), [&](const OwnLink& l) { return l.address() == address; }))
      continue;
    out.emplace_back(label, address);
    if (out.size() == kMost) break;
  }
  return out;
}

std::string OwnLink::tidyLabel(const std::string& text) {
  const auto points = codePoints(trimmed(text));
  std::string out;
  bool inSpace = false;
  for (const char32_t c : points) {
    if (space(c)) {
      if (!inSpace) out += ' ';
      inSpace = true;
      continue;
    }
    inSpace = false;
    char buffer[8];
    out.append(buffer, static_cast<std::size_t>(g_unichar_to_utf8(c, buffer)));
  }
  return out;
}

std::string OwnLink::tidyAddress(const std::string& text) {
  const std::string out = trimmed(text);
  if (!out.empty() && out.find("://") == std::string::npos) return "https://" + out;
  return out;
}

std::optional<std::string> OwnLink::problemOf(const std::string& label, const std::string& address) {
  const auto labelPoints = codePoints(label);
  if (labelPoints.empty()) return "Give the link a name, like Website.";
  if (labelPoints.size() > 24) return "A link's name is 24 characters at most.";
  if (std::any_of(labelPoints.begin(), labelPoints.end(), unseen))
    return "That name has a character that can't be shown.";
  if (address.empty()) return "Type the link's address.";
  if (address.size() > 200) return "An address is 200 characters at most.";
  const auto addressPoints = codePoints(address);
  if (std::any_of(addressPoints.begin(), addressPoints.end(), unseen))
    return "An address has no spaces in it.";
  if (std::any_of(addressPoints.begin(), addressPoints.end(), space))
    return "An address has no spaces in it.";
  if (address.rfind("https://", 0) != 0) return "Only https:// addresses can be added.";
  if (address.find('\\') != std::string::npos) return "That isn't an address.";
  std::string host = address.substr(8);
  host = host.substr(0, host.find_first_of("/?#"));
  if (host.size() >= 4 && host.compare(host.size() - 4, 4, ":443") == 0) host.resize(host.size() - 4);
  if (host.size() > 100 || !hostFits(host))
    return std::string("An address needs a site's name, like ") + kSiteExample + ".";
  const auto parsed = uriHost(address);
  if (!parsed || lower(*parsed) != lower(host)) return "That isn't an address.";
  return std::nullopt;
}

std::string OwnLink::host() const {
  return lower(uriHost(address_).value_or(""));
}

std::string OwnLink::shortForm() const {
  std::string rest = address_.size() > 8 ? address_.substr(8) : std::string();
  if (!rest.empty() && rest.back() == '/' && std::count(rest.begin(), rest.end(), '/') == 1) rest.pop_back();
  return rest;
}

}  // namespace me

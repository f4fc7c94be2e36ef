// The profile's words: display name, bio, status.

#include "app/people/me/me.h"

namespace me {
namespace {

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

}  // namespace

void Me::setProfile(std::optional<std::string> displayName, std::optional<std::string> bio,
                    std::optional<std::string> status) {
  if (displayName) set("me_display", trimmed(*displayName));
  if (bio) set("me_bio", trimmed(*bio));
  if (status) set("me_status", trimmed(*status));
  notify();
}

}  // namespace me

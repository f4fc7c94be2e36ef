#include "app/core/state/notes_to_self.h"

#include <string>

namespace core {

bool isNotes(std::string_view address) {
  return address == kNotesAddress;
}

bool isNotes(const std::any& value) {
  if (const auto* text = std::any_cast<std::string>(&value)) return isNotes(std::string_view(*text));
  if (const auto* view = std::any_cast<std::string_view>(&value)) return isNotes(*view);
  if (const auto* chars = std::any_cast<const char*>(&value))
    return *chars && isNotes(std::string_view(*chars));
  return false;
}

}  // namespace core

#pragma once

#include <any>
#include <string_view>

namespace core {

// The other side of every account's thread with itself.
inline constexpr std::string_view kNotesAddress = "@:notes";

// Exactly the notes address; nothing else, however close.
bool isNotes(std::string_view address);
inline bool isNotes(const char* address) {
  return address && isNotes(std::string_view(address));
}
// The same for a value of any type: only a text can be the notes address.
bool isNotes(const std::any& value);

}  // namespace core

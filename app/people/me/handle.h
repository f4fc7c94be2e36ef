#pragma once

#include <string>
#include <string_view>

namespace me {

// Trimmed, lower-cased (ASCII), every leading "@" removed. Usernames and outside handles alike.
std::string tidyHandle(std::string_view text);

// 3 to 20 of a-z, 0-9, "." and "_", not starting with "." or "_", and no "..", once tidied.
bool goodUsername(std::string_view name);

// The key under which the directory tells a name: lowercase hex SHA-256 of the name-key label and the
// tidied name. The directory uses the same label.
std::string nameKeyOf(std::string_view name);

// The key of an outside handle: lowercase hex SHA-256 of the handle-key label, the network id, "|" and the
// tidied handle.
std::string handleKey(std::string_view network, std::string_view handle);

}  // namespace me

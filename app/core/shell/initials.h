#pragma once

#include <string>
#include <string_view>

namespace core {

// The letters on a face without a picture: the first letters of the first and last words that begin with
// an ASCII letter, upper-cased; one word gives one letter, none gives nothing.
std::string initials(std::string_view name);

// The words of an unread badge: "@" for a mention, then the count up to 99, "99+" from 100.
std::string unreadBadgeText(int count, bool mention);
// What a screen reader hears of it.
std::string unreadBadgeSpoken(int count, bool mention);

}  // namespace core

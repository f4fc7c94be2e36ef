#pragma once

#include <filesystem>
#include <string_view>

namespace desktop {

// Small private files written in one blocking step (identity keys, secrets, the app-lock record).
class PrivateFiles {
 public:
  // Owner-only from the first byte and replaced whole: a reader sees the old text or the new, never a part,
  // and no other user ever sees either.
  static void writeSync(const std::filesystem::path& file, std::string_view text);
};

}  // namespace desktop

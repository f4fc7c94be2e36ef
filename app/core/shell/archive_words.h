#pragma once

#include <string>

namespace core {

// The heading of the archive menu: "Archive · 3 conversations", "Archive · nothing archived".
std::string archiveHeading(long long archived);
// The toast after marking the archive read; danger when some could not be marked.
struct ArchiveReadResult {
  std::string text;
  bool danger = false;
};
ArchiveReadResult archiveReadWords(int conversations, int chats, int failures);

}  // namespace core

#include "app/core/shell/archive_words.h"

namespace core {

std::string archiveHeading(long long archived) {
  if (archived == 0) return "Archive \u00b7 nothing archived";
  return "Archive \u00b7 " + std::to_string(archived) + (archived == 1 ? " conversation" : " conversations");
}

ArchiveReadResult archiveReadWords(int conversations, int chats, int failures) {
  int marked = conversations + chats - failures;
  if (conversations + chats == 0) return {"Nothing is unread in the archive", false};
  if (failures > 0) {
    return {std::to_string(marked) + " marked as read; " + std::to_string(failures) + " could not be", true};
  }
  return {std::to_string(marked) + (marked == 1 ? " conversation" : " conversations") + " marked as read",
          false};
}

}  // namespace core

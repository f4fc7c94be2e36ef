#include "app/core/shell/shell_pages.h"

namespace core {

std::set<std::string> ShellPages::present() const {
  std::set<std::string> ids;
  if (compose || newGroup) ids.insert("new");
  if (contacts) ids.insert("contacts");
  if (conversations) ids.insert("archive");
  if (settingsList) ids.insert("settings");
  if (settingsList && settingsSection) ids.insert("shortcuts");
  return ids;
}

ShellPages& shellPages() {
  static ShellPages pages;
  return pages;
}

ConversationList*& mainConversationList() {
  static ConversationList* list = nullptr;
  return list;
}

}  // namespace core

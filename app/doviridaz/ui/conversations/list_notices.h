#pragma once

// The notice cards at the head of the list: texts going to the previous texting app, the recovery words
// put off for later, and a history that came over only in part.

#include <optional>
#include <string>
#include <vector>

#include "app/core/facade/phone_status.h"
#include "app/core/state/app_state.h"

namespace doviridaz {

enum class NoticeKind { rcs, words, history };

struct ListNotice {
  NoticeKind kind;
  std::string icon;
  std::optional<std::string> title;
  std::string body;
  std::optional<std::string> link;
  std::optional<std::string> linkLabel;
  std::string key;
};

struct NoticeFacts {
  bool archived = false;
  bool searching = false;
  bool selecting = false;
  bool otherTab = false;
  bool hasRows = false;
  core::Arriving arriving;
  bool bridgedTexts = false;
};

// The notices that show, in their order; none on the archive, while searching or selecting, on another
// tab, or over an empty list.
std::vector<ListNotice> noticesFor(const NoticeFacts& facts, const core::AppState& state);
// The settings key a notice's dismiss writes "off" under.
std::string noticeKey(NoticeKind kind);

}  // namespace doviridaz

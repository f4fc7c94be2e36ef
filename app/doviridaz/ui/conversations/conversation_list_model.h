#pragma once

// The conversation list's state, apart from its drawing: the feed, the chosen tab and search, the rows in
// the order shown, the selection, the archive count and the actions on rows. The main list and the archive
// are the same model with a different `archived`.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/core/facade/phone_status.h"
#include "app/core/facade/sms.h"
#include "app/core/feed/conversation_feed.h"
#include "app/core/state/app_state.h"
#include "app/doviridaz/ui/conversations/list_choices.h"
#include "app/doviridaz/ui/conversations/list_hold.h"
#include "app/doviridaz/ui/conversations/list_neighbours.h"
#include "app/doviridaz/ui/conversations/list_order.h"
#include "base/linked_map.h"

namespace doviridaz {

// A toast the screen shows: neutral or danger, with at most one action, always "Undo".
struct ListToast {
  ListToast(std::string text, bool danger = false, std::function<void()> undo = {})
      : text(std::move(text)), danger(danger), undo(std::move(undo)) {}
  std::string text;
  bool danger = false;
  std::function<void()> undo;
};

class ConversationListModel {
 public:
  static constexpr base::Millis kRecountAfter{600};
  static constexpr base::Millis kLetGoLate{20};

  ConversationListModel(core::Sms& sms, bool archived, ListNeighbours& neighbours,
                        base::Clock& clock = base::Clock::current(), bool selectAll = false);
  ~ConversationListModel();
  ConversationListModel(const ConversationListModel&) = delete;
  ConversationListModel& operator=(const ConversationListModel&) = delete;

  // The screen's rebuild, and its toasts; both are dropped once the screen is gone.
  std::function<void()> onChange;
  std::function<void(ListToast)> onToast;

  bool archived() const { return archived_; }
  core::ConversationFeed& feed() { return *feed_; }
  ListHold& hold() { return hold_; }

  base::Task<void> load();
  bool slow() const { return feed_->slow(); }
  const std::optional<std::string>& error() const { return feed_->error(); }
  bool loaded() const { return feed_->rows() != nullptr; }

  const std::string& query() const { return query_; }
  void setQuery(std::string query);
  const TabId& tab() const { return tab_; }
  void setTab(TabId tab);

  // The tab strip's options, "Messages" first; empty when there is no other tab (and then no strip).
  std::vector<ListTab> tabStrip();
  // A tab's name for menus and toasts.
  std::string tabName(const TabId& tab);
  // The tab menu: mark all as read, and select all when the tab has conversations.
  ChoiceSheet tabMenu(const TabId& tab);

  // The conversations of the chosen tab and search, pinned first on the main tab.
  std::vector<ConversationRef> shown();
  // The shown conversations mixed with outside chats and spaces, in display order.
  std::vector<ListRow> mixed(const std::vector<ConversationRef>& conversations);
  // Recomputes the rows of the chosen tab; the screen calls it once per build.
  const std::vector<ListRow>& arrange();
  const std::vector<ListRow>& rows() const { return rows_; }

  // For the shell: every unarchived loaded conversation, and the conversations in the order shown.
  std::vector<ConversationRef> every() const;
  std::vector<ConversationRef> order();

  // Selection.
  bool selecting() const { return !selected_.empty(); }
  bool isSelected(std::int64_t thread) const { return selected_.contains(thread); }
  std::vector<std::int64_t> selected() const;
  void toggle(std::int64_t thread);
  void clearSelection();
  // Adds every conversation the list shows to the selection.
  void selectAllShown();

  // Archive counting.
  int archivedCount() const { return archivedCount_; }
  void countArchived();
  void recountSoon();
  void archivedIs(int count);

  // Row actions.
  void readHere(const ListRow& row);
  base::Task<void> markRead(Conversation conversation);
  base::Task<void> pin(Conversation conversation);
  base::Task<void> mute(Conversation conversation);
  base::Task<void> archive(Conversation conversation);
  base::Task<void> remove(Conversation conversation);
  base::Task<void> removeSelected();
  base::Task<void> archiveSelected();
  base::Task<void> block(Conversation conversation);
  // The row menu; a choice that needs a question first hands its sheet to `ask`.
  ChoiceSheet menuOf(const Conversation& conversation, std::function<void(ChoiceSheet)> ask);
  ChoiceSheet deleteQuestion(const Conversation& conversation);
  // Deleting from the menu asks; a swipe (`slid`) deletes at once while "delete_ask" is "off", and otherwise
  // also offers to stop asking.
  void confirmDelete(const Conversation& conversation, bool slid, core::AppState* state,
                     const std::function<void(ChoiceSheet)>& ask);
  static constexpr const char* kDeleteAsk = "delete_ask";
  // Snoozing: drops snoozed rows (unless searching) and puts rows back from a snooze first.
  std::vector<ListRow> snoozing(std::vector<ListRow> rows);
  std::optional<ListChoice> snoozeChoice(const std::string& key, const std::string& title,
                                         std::function<void(ChoiceSheet)> ask);
  // Told by the snooze service when a snoozed chat comes back while the main list is shown.
  void snoozeBack(const std::string& text);
  ChoiceSheet deleteSelectedQuestion();
  std::vector<ConversationRef> unreadTexts();
  base::Task<void> markAllRead();

  static std::string count(std::size_t n);

  // What the platform says of texts arriving elsewhere, for the notices.
  base::Task<void> readArriving();
  const core::Arriving& arriving() const { return arriving_; }
  bool bridgedTexts() const { return bridgedTexts_; }

 private:
  struct Searched {
    std::string text;
    std::string digits;
  };
  const Searched& searched(const Conversation& conversation);
  void fed();
  void changed();
  void toast(ListToast toast);
  void armLetGo();
  void patch(std::int64_t thread, const core::ConversationFeed::Change& change);

  core::Sms& sms_;
  bool archived_;
  bool selectAll_;
  ListNeighbours& neighbours_;
  base::Clock& clock_;
  std::unique_ptr<core::ConversationFeed> feed_;
  base::Subscription feedChanges_;
  std::string query_;
  TabId tab_;
  ListHold hold_;
  std::vector<ListRow> rows_;
  base::LinkedMap<std::int64_t, bool> selected_;
  bool selectedAll_ = false;
  core::Arriving arriving_;
  bool bridgedTexts_ = false;
  int archivedCount_ = 0;
  int countRound_ = 0;
  base::Timer recount_;
  base::Timer letGo_;
  std::shared_ptr<const core::ConversationFeed::Rows> searchedOf_;
  std::unordered_map<std::int64_t, Searched> searched_;
  base::Lifetime lifetime_;
};

}  // namespace doviridaz

#pragma once

// One conversation's state: its people and kind, the loaded messages folded into the line list, the
// pending sends, the composer's draft with its reply and edit, and every action on a message. Views read
// it and call it; it tells them of changes, toasts, sheets and effects through its callbacks. Every step
// that resumes after an answer first checks that the model is still alive (its lifetime cancels them).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/facade/sms.h"
#include "app/core/records/person.h"
#include "app/core/state/app_state.h"
#include "app/doviridaz/message/reactions.h"
#include "app/doviridaz/scheduled/scheduled_message.h"
#include "app/doviridaz/typing/typing_out.h"
#include "app/doviridaz/ui/thread/thread_lines.h"
#include "app/doviridaz/ui/thread/thread_neighbours.h"
#include "app/looks/effect_catalogue.h"
#include "base/clock.h"
#include "engine/ui/text_components.h"

namespace doviridaz {

struct ThreadOpen {
  std::int64_t thread = 0;
  std::vector<core::Person> people;
  std::optional<std::string> draft;
  bool earlierNotes = false;
};

// A sheet the view shows: a title and its choices.
struct ThreadSheet {
  std::optional<std::string> title;
  std::vector<core::Choice> choices;
  // The quick reactions as its header, with the user's own marked; none without.
  std::optional<std::set<std::string>> reactions;
  std::function<void(const std::string&)> react;
};

// The name a sticker goes out under: its pack folder, "-", and its file name without ".webp" or ".png".
std::string stickerName(const std::string& path);

class ThreadModel {
 public:
  ThreadModel(core::Sms& sms, core::AppState* state, ThreadNeighbours& neighbours, ThreadOpen open,
              base::Clock& clock = base::Clock::current());
  ~ThreadModel();
  ThreadModel(const ThreadModel&) = delete;
  ThreadModel& operator=(const ThreadModel&) = delete;

  std::function<void()> onChange;
  std::function<void(std::string text, bool danger)> onToast;
  std::function<void(ThreadSheet)> onSheet;
  std::function<void(looks::ScreenEffect, std::string caption)> onEffect;
  std::function<void()> onFocusComposer;
  std::function<void(const std::string&)> copy;
  // Opens the report sheet with what a report is about; false when no one can review it here.
  std::function<bool(const ReportTarget&)> openReport;
  // Moves to the real thread once a new conversation got one.
  std::function<void(std::int64_t thread, std::vector<core::Person> people)> follow;
  // Whether the app is in front; marking read happens only then.
  std::function<bool()> inFront = [] { return true; };

  // Set-up once the screen shows; teardown when it goes (stores the draft, tells the facade).
  void start();
  void stop();
  void resumed();
  void paused();
  void settingsChanged();

  // Loading.
  base::Task<void> load(bool markRead = false);
  base::Task<void> loadE2e();
  base::Task<void> readOlder();

  // What the thread is.
  std::int64_t thread() const { return open_.thread; }
  const std::vector<core::Person>& people() const { return people_; }
  std::optional<ThreadGroup> group() const { return neighbours_.groupOf(open_.thread); }
  bool isZelko() const { return group().has_value() || groupId_.has_value(); }
  bool isGroup() const { return people_.size() >= 2 || isZelko(); }
  bool byName() const;
  bool notes() const;
  bool desktop() const { return sms_.calls().kind() != core::CallsKind::phoneChannel; }
  std::string usagePage() const;
  std::string title() const;
  std::optional<std::string> subtitle() const;
  std::optional<std::string> closed() const;
  const core::E2eState& e2e() const { return e2e_; }

  // The line list.
  bool loaded() const { return messages_.has_value(); }
  const std::vector<core::Message>& lines() const { return folded_.messages; }
  const std::vector<Reaction>* reactionsOf(const std::string& key) const;
  std::set<std::string> ownReactions(const core::Message& message) const;
  bool hasOlder() const { return hasOlder_; }
  bool readingOlder() const { return readingOlder_; }
  const std::optional<std::string>& firstUnreadKey() const { return firstUnreadKey_; }
  const std::set<std::string>& vanishing() const { return vanishing_; }
  std::string nameOf(const core::Message& message) const;
  // Where the typing marks of this thread are kept (none: no typing line), and a typist's name.
  std::optional<std::string> typingChat() const;
  std::string typistName(const std::string& id) const;
  // The person behind an incoming message of a group, once known.
  std::optional<core::Person> senderOf(const core::Message& message) const;
  // Who reacted, for the sheet of reactions; and the name a bubble gives a reactor (none for an unknown one).
  std::string reactedBy(const std::string& reactor) const;
  std::optional<std::string> reactorName(const std::string& reactor) const;
  std::string lineText(const core::Message& line) const;
  bool canRetry(const core::Message& message) const;
  bool corrected(const std::string& key) const { return corrected_.count(key) > 0; }
  const std::optional<std::string>& effectKey() const { return effectKey_; }
  void showOriginal(const core::Message& message);
  std::string statusOf(const core::Message& message, const std::string& time) const;
  void gone(const core::Message& message);

  // The composer.
  engine::ui::TextEditingController& text() { return text_; }
  const std::vector<std::string>& picked() const { return picked_; }
  void addPicked(std::vector<std::string> entries);
  void removePicked(const std::string& entry);
  bool sending() const { return sending_; }
  const std::optional<core::Message>& replyingTo() const { return replyingTo_; }
  const std::optional<core::Message>& editing() const { return editing_; }
  std::string writerOf(const core::Message& message) const;
  bool pictureMode() const;
  bool encryptedMode() const;
  bool canSend() const;
  bool hasContent() const;
  std::string placeholder() const;
  // The line under the composer when the text takes more than one phone text; none otherwise.
  std::optional<std::string> countLine() const;
  std::optional<std::string> readinessLine() const;
  bool plusAttaches() const;
  base::Task<void> attach();
  base::Task<void> attachFiles();
  // The friend of a one-to-one username chat reached by this device itself, or none.
  std::optional<Buddy> creditFriend() const;
  // The plus menu of a friend chat, and whether the plus button opens it.
  std::vector<core::Choice> friendChoices();
  bool plusOpensMenu();

  // Where a send-later message of this thread is stored: the phone thread's addresses, or the app group;
  // none without people or in a group that cannot be written to.
  std::optional<ScheduleTarget> scheduleTarget() const;
  // Words now scheduled: the composer and the stored draft are emptied.
  void scheduled();

  // Voice messages: recording (the longest length in seconds while under way), sending or throwing away.
  const std::optional<std::int64_t>& recording() const { return recordingLimit_; }
  bool canRecord() const;
  // Whether the composer's "Stickers" button acts, and sending a picked sticker's picture.
  bool canSticker() const;
  base::Task<void> sendSticker(std::string path, std::optional<base::Bytes> picture);
  base::Task<void> record();
  base::Task<void> sendVoice();
  void discardVoice();

  // Banners above the composer.
  struct Banner {
    std::string key, text, icon = "lock";
    bool warn = false;
    std::optional<std::string> action;
    std::function<void()> onAction, onClose;
  };
  std::vector<Banner> banners() const;

  // Sending, editing and the menus.
  base::Task<void> send();
  base::Task<void> saveEdit();
  void startReply(const core::Message& message);
  void stopReplying();
  void startEdit(const core::Message& message);
  void cancelEdit();
  bool canEdit(const core::Message& message) const;
  // The Up arrow in an empty composer edits the newest editable message; true when it did.
  bool upEdits(int modifiers);
  std::vector<core::Choice> menuFor(const core::Message& message);
  // The menu as a sheet with the reaction row (used when no bubble position is known).
  void showMenu(const core::Message& message);
  base::Task<void> retry(core::Message message, std::optional<std::string> body = std::nullopt);
  base::Task<void> react(core::Message message, std::string emoji);
  void showReactions(const std::vector<Reaction>& reactions);
  ReportTarget reportTarget(const core::Message& message) const;
  void report(const core::Message& message);

  static const std::vector<std::string>& quickReactions();

 private:
  base::Task<void> loadName();
  base::Task<void> loadMms();
  base::Task<void> loadPeople();
  base::Task<void> readDraft();
  base::Task<void> sendWords(std::string text);
  base::Task<void> applyEdit(core::Message message, std::string words, bool correction);
  base::Task<void> deleteGone(core::Message message, std::vector<core::Message> before);
  base::Task<void> e2eAction(std::string which);
  void showPending(const std::string& text, const std::vector<std::string>& entries);
  void dropPending(const core::Message& message);
  std::vector<core::Message> withNotes(std::vector<core::Message> list, bool whole) const;
  void playFor(const core::Message& message);
  void playReactions();
  void textChanged();
  void changed();
  void toast(std::string text, bool danger = false);
  bool flag(const std::string& key) const { return !state_ || state_->flag(key); }
  void setFlag(const std::string& key, bool on);
  core::Moment now() const;
  // The thread's key in scroll memory.
  std::string spotKey() const { return "sms:" + std::to_string(open_.thread); }

  core::Sms& sms_;
  core::AppState* state_;
  ThreadNeighbours& neighbours_;
  ThreadOpen open_;
  base::Clock& clock_;

  std::vector<core::Person> people_;
  std::optional<std::vector<core::Message>> messages_;
  Folded folded_;
  std::map<std::string, core::Person> senders_;
  std::vector<core::Message> pending_;
  std::set<std::string> corrected_;
  std::int64_t limit_ = 120;
  bool hasOlder_ = false, readingOlder_ = false;
  core::E2eState e2e_;
  std::optional<std::string> name_, groupId_;
  std::optional<core::MmsStatus> mms_;
  bool foldReactions_ = true;
  std::optional<std::string> newestKey_, firstUnreadKey_, effectKey_;
  bool markedOnce_ = false;
  std::set<std::string> playedReactions_, vanishing_;

  engine::ui::TextEditingController text_;
  int textListener_ = 0;
  std::string lastText_;
  std::unique_ptr<TypingOut> typingOut_;
  base::Timer draftTimer_;
  std::vector<std::string> picked_;
  bool sending_ = false;
  std::optional<core::Message> replyingTo_, editing_;
  std::string draftBeforeEdit_;
  std::optional<std::int64_t> recordingLimit_;
  std::optional<base::Subscription> recorderEvents_;

  bool started_ = false;
  int neighboursListener_ = 0;
  base::Subscription changes_;
  base::Lifetime lifetime_;
};

}  // namespace doviridaz

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/desktop/standalone/chat_person.h"
#include "app/desktop/standalone/chat_thread.h"
#include "base/clock.h"
#include "base/json.h"
#include "base/linked_map.h"
#include "base/task.h"

namespace net {
class NetKeys;
}

namespace desktop {

// The one-to-one chats with friends reached by username ("@name") and the notes-to-self chat "@:notes",
// kept on this computer. Texts travel through the friends service; it reports each one back, and the
// owning backend turns the reports into calls here. Every change saves through the save hook and is
// announced on the change hook (-1 for several threads).
class UsernameChats {
 public:
  struct Hooks {
    std::function<std::vector<ChatPerson>()> people;
    std::function<bool()> hasUsername;
    std::function<void(const std::string& address, std::int64_t at)> read;
    std::function<void()> save;
    // Hands a text to the friends service; true when it went to the network.
    std::function<base::Task<bool>(std::string address, std::string text)> send;
    // The facade's change stream; nothing by default.
    std::function<void(std::int64_t thread)> changed;
    // How a message body shows in a conversation snippet; as it is by default.
    std::function<std::string(std::string_view)> replyShown;
  };

  static constexpr const char* kNotes = "@:notes";
  static constexpr const char* kEmptySend = "Only words can be sent to a friend by username yet";

  UsernameChats(Hooks hooks, std::int64_t base = 0, bool photos = false,
                base::Clock& clock = base::Clock::current());

  static bool isUsername(std::string_view address) { return address.starts_with("@"); }
  static std::string addressOf(std::string_view username) { return "@" + std::string(username); }

  // Throws core::ShapeError for a stored object that does not fit; threads read before it stay.
  void load(const base::Json& stored);
  base::Json toJson() const;

  ChatThread& threadWith(const std::string& address);
  bool ownsThread(std::int64_t id) const { return threads_.contains(id); }
  bool ownsRow(std::int64_t id) const;
  const ChatThread* thread(std::int64_t id) const { return threads_.find(id); }
  void setOpenThread(std::int64_t id) { openThread_ = id; }

  void remove(const std::vector<std::int64_t>& ids);
  std::optional<std::string> draft(std::int64_t id) const;
  void setDraft(std::int64_t id, const std::string& text);
  void flag(const std::string& name, std::int64_t id, bool on);
  void archive(std::int64_t id, bool archived);
  void markRead(std::int64_t id);
  bool joinRelabelled();
  std::optional<ChatPerson> buddyAt(std::string_view address) const;

  base::Task<std::int64_t> send(std::string address, std::string text);
  std::int64_t textOut(const std::string& address, const std::string& body,
                       std::optional<std::int64_t> at = {}, std::optional<std::string> mid = {},
                       std::optional<std::string> state = {});
  std::pair<bool, std::int64_t> textIn(const std::string& address, const std::string& body,
                                       std::optional<std::int64_t> at = {}, bool fresh = true,
                                       std::optional<std::string> mid = {});
  void textState(std::int64_t rowId, const std::string& state);
  void dropRow(std::int64_t rowId);
  void deleteRow(std::int64_t rowId);
  void callNote(const std::string& address, const std::string& body, std::optional<std::int64_t> at,
                bool outgoing);

  base::Json conversation(const ChatThread& thread) const;
  base::Json messages(std::int64_t threadId, std::int64_t limit) const;
  std::vector<base::Json> sorted(bool archived = false);
  std::vector<base::Json> search(const std::string& query) const;
  base::Json person(const std::string& address) const;
  std::vector<base::Json> states() const;
  static std::vector<base::Json> phoneRecords(const base::Json& list);
  // The facade's "netPeers": friends and people asked or invited, with the pairing key of each.
  static std::vector<base::Json> peersOf(const std::vector<ChatPerson>& people, const net::NetKeys& keys);

  // Exchange with the user's other devices.
  struct PastRow {
    std::int64_t at = 0;
    bool outgoing = false;
    std::string body;
  };
  struct HistoryEntry {
    std::string address;
    std::vector<std::optional<std::string>> ids;
    std::vector<std::int64_t> kept;
    std::vector<PastRow> rows;
  };
  static constexpr const char* kCutMarker = "\u2026 (cut: the whole message is on your other device)";
  static constexpr std::size_t kHistoryBatch = 300;

  std::vector<HistoryEntry> history(std::optional<std::int64_t> before, std::optional<std::int64_t> since,
                                    std::optional<std::int64_t> limit) const;
  base::Json historyAnswer(std::optional<std::int64_t> before, std::optional<std::int64_t> since) const;
  static std::vector<PastRow> pastRows(const base::Json& value);
  static std::vector<std::optional<std::string>> pastIds(const base::Json& value);
  std::int64_t keepHistory(const std::string& address, const std::vector<PastRow>& rows,
                           const std::vector<std::optional<std::string>>& ids,
                           std::optional<std::int64_t> readAt);
  std::map<std::string, std::int64_t> readMarks() const;
  bool readUpTo(const std::string& address, std::int64_t at);
  static bool cutShort(std::string_view text);
  static bool cutOf(std::string_view a, std::string_view b);

 private:
  std::int64_t now() const { return clock_.epochMs(); }
  std::int64_t keptNow();
  std::int64_t nextRowId() { return nextRow_++; }
  void changed(std::int64_t id);
  void save();
  ChatRow* held(ChatThread& thread, const std::string& mid, const std::string& body, std::int64_t at,
                bool outgoing, std::optional<std::string> state);
  void came(ChatThread& thread, std::int64_t at);
  static void insertSorted(ChatThread& thread, ChatRow row);
  std::pair<ChatThread*, ChatRow*> findRow(std::int64_t rowId);
  ChatThread* threadOfAddress(const std::string& address);
  bool takesPart(const ChatThread& thread) const;
  bool notesHere(std::string_view address) const;

  Hooks hooks_;
  std::int64_t base_;
  bool photos_;
  base::Clock& clock_;
  base::LinkedMap<std::int64_t, ChatThread> threads_;
  std::int64_t nextRow_;
  std::int64_t keptClock_ = 0;
  std::int64_t openThread_ = -1;
};

}  // namespace desktop

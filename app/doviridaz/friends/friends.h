#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/facade/e2e_state.h"
#include "app/core/state/notifier.h"
#include "app/doviridaz/friends/friends_port.h"
#include "app/doviridaz/friends/out_text.h"
#include "app/doviridaz/friends/own_copy.h"
#include "base/clock.h"
#include "base/linked_map.h"
#include "base/task.h"

namespace doviridaz {

// Writing one to one with friends: the conversations' sealing and friendship as the facade reports them,
// texts sent as sealed "text" envelopes and filed as rows, a resend queue that survives restarts,
// acknowledgements, and the receiving side that files incoming texts once and keeps friendships in step.
// Only sealed envelopes from the peer a conversation names are taken: a sender is never believed on its
// word alone.
class Friends : public core::Notifier {
 public:
  explicit Friends(std::shared_ptr<FriendsPort> port, base::Clock& clock = base::Clock::current());
  ~Friends() override;

  base::Task<void> start(FriendsSettings* settings);
  bool started() const { return started_; }

  bool available() const;
  bool online() const { return port_->internet(); }
  // Probes the relay, at most every 10 minutes, so that friend features show once it answers.
  base::Task<void> look();
  std::optional<core::E2eState> of(const std::string& address) const;
  std::optional<std::string> idOf(const std::string& address) const;
  bool isFriend(const std::string& address) const;
  std::string stateOf(const std::string& address) const;
  std::vector<core::E2eState> friends() const;
  bool offers(const core::E2eState& state) const;
  bool isFriendId(const std::string& id) const;
  std::optional<std::string> addressOf(const std::string& id) const;

  // True when the text went out; false with nothing filed otherwise (`lastRefusal` then says why when a
  // relay refused it).
  base::Task<bool> sendText(std::string address, std::string text);
  std::optional<std::string> lastRefusal;
  static base::Millis resendAfter(int tries);
  std::optional<net::Envelope> heldFor(const std::string& peerId, const std::string& envelopeId) const;
  // A relay held what went to the peer: wake its devices and try again.
  base::Task<void> wake(net::Peer peer);

  // Receiving and friendship.
  base::Task<void> refresh();
  base::Task<void> add(std::string address);
  base::Task<void> accept(std::string address);
  base::Task<void> decline(std::string address);
  base::Task<void> remove(std::string address);
  base::Task<void> sendTyping(std::string address, bool on);
  // Whether this device acts on a conversation: on a computer, username conversations only.
  bool actsOn(const core::E2eState& state) const;
  void setOnPhone(bool on) { onPhone_ = on; }

  // Read marks of username conversations ("@name") and space channels ("s:" and the id), kept in step
  // between this account's own devices, never told to friends.
  void noteRead(const std::string& key, std::int64_t at, bool passedOn = false);
  std::function<base::Task<std::map<std::string, std::int64_t>>()> spaceReadMarks;
  std::function<base::Task<bool>(std::string channel, std::int64_t at)> spaceReadUpTo;
  // This device's marks, newest first, at most 400.
  base::Task<std::vector<std::pair<std::string, std::int64_t>>> allMarks();

  // Forces a full catch-up from the own devices (after people came from a backup or a handover); after an
  // account change, also asks them for the history again.
  void catchUpAgain();
  void nowOfAccount();
  static base::Millis historyBackoff(int tries);

  // Completes when no envelope from an own device is being handled.
  base::Task<void> ownSettled();

  // For tests and the start-up: the queue, the seen ids, handlings still running.
  const base::LinkedMap<std::string, OutText>& queue() const { return out_; }
  const std::deque<std::string>& seen() const { return seen_; }
  std::size_t running() const { return running_; }
  const base::LinkedMap<std::string, std::int64_t>& readOut() const { return readOut_; }
  std::size_t readWatched() const { return readSent_.size(); }
  const std::vector<OwnCopy>& copies() const { return copies_; }

  static constexpr std::size_t maxSeen = 1000;
  static constexpr std::int64_t queueForMs = 259'200'000;  // 72 hours
  static constexpr base::Millis watchEvery{10'000};
  static constexpr base::Millis changedWait{120};
  static constexpr std::int64_t lookAgainMs = 15'000;
  static constexpr std::int64_t endedMs = 600'000;
  static constexpr std::int64_t wokenMs = 600'000;
  static constexpr std::int64_t waitingMs = 3'600'000;
  static constexpr std::size_t maxMarks = 400;
  static constexpr base::Millis readWait{400};
  static constexpr std::int64_t marksAheadMs = 172'800'000;  // 48 hours
  static constexpr int readTriesMax = 5;
  static constexpr std::size_t maxCopies = 300;
  static constexpr std::size_t largestCopy = 59'392;
  static constexpr std::int64_t copyStaleMs = 1'800'000;
  static constexpr std::int64_t sinceEveryMs = 600'000;
  static constexpr base::Millis sinceQuiet{60'000};
  static constexpr std::int64_t sinceSettleMs = 500;
  static constexpr std::int64_t sinceAnswerEveryMs = 120'000;
  static constexpr std::int64_t monthMs = 2'592'000'000;
  static constexpr std::size_t maxAskings = 6;
  static constexpr int maxRounds = 40;
  static constexpr base::Millis historyPace{150};

 private:
  std::optional<core::E2eState> whose(const std::string& id) const;
  std::optional<net::Peer> peerFor(const std::string& address) const;
  net::Envelope textEnvelope(const std::string& text, std::optional<std::string> id, std::int64_t at) const;
  base::Task<bool> note(std::string text);
  static std::optional<std::string> refusalIn(const std::vector<std::string>& reasons);
  void see(const std::string& id);
  void keepSeen();
  void saveOut();
  void loadOut();
  void watchOut();
  base::Task<void> resend(bool all);
  base::Task<void> tick();
  void acked(const std::string& id);
  base::Task<void> ackedRow(std::string id);
  void failForOthers();
  // Copies to own devices.
  base::Task<void> copy(std::string address, std::string id, std::string text, std::int64_t at, bool out,
                        bool fresh = false, bool passedOn = false);
  std::optional<std::size_t> holdCopy(base::OrderedJson body);
  base::Task<std::optional<bool>> sendCopy(std::string envelopeId, bool again);
  base::Task<void> sendCopies(bool all);
  void keepCopies();
  void loadCopies();
  OwnCopy* copyOf(const std::string& envelopeId);
  base::Task<void> mine(net::Envelope envelope);
  base::Task<void> resendOwn(bool all);
  bool ownWaits() const;

  // Read marks.
  base::Task<void> sendRead();
  base::Task<bool> sendMarks(std::vector<std::pair<std::string, std::int64_t>> marks, std::string mode,
                             bool relay, bool watched);
  void keepReadOut();
  void loadReadOut();
  void readAgain(bool all);
  base::Task<void> takeRead(net::Envelope envelope);
  bool readAcked(const std::string& id);

  // Catch-up between own devices.
  struct Asking {
    std::string nonce;
    std::string envelopeId;
    std::int64_t at = 0;
    std::int64_t since = 0;
    std::map<std::string, std::int64_t> by;
    bool again = false;
    bool inTurn = false;
    std::string relay;
    std::string state = "sent";
    int sends = 0;
    std::int64_t nextAt = 0;
    std::map<std::string, int> partsIn;
    std::map<std::string, std::int64_t> rowsTaken;
    std::map<std::string, std::int64_t> answerTimes;
    std::map<std::string, int> nextRound;
    std::set<std::string> ending;
    std::set<std::string> wholeFrom;
    std::set<std::string> failedKeeps;
    int partsTaken = 0;
    std::int64_t heardAt = 0;
    std::vector<base::Task<void>> keeping;
    base::Timer quietTimer;

    base::OrderedJson toJson() const;
    static std::shared_ptr<Asking> fromJson(const base::Json& value);
  };
  struct Ask {
    std::string nonce;
    std::string device;
    std::string hub;
    std::int64_t since = 0;
    std::optional<std::int64_t> before;
    int round = 0;
    bool v2 = false;
    bool again = false;
    std::int64_t askedAt = 0;
    std::int64_t firstAt = 0;
    std::int64_t lastAt = 0;
    std::string route;
  };
  struct LastAnswer {
    std::int64_t againAt = 0;
    std::int64_t asked = 0;
    std::int64_t at = 0;
    std::int64_t from = 0;
    bool v2 = false;
    bool whole = false;
  };
  struct MoreRound {
    std::int64_t at = 0;
    std::string device;
    std::string hub;
    int k = 0;
    std::int64_t u = 0;
  };
  base::Task<void> askSince(bool force, bool inTurn);
  base::Task<net::Delivery> sendAsking(std::shared_ptr<Asking> asking, std::string device);
  bool raiseState(Asking& asking, const std::string& state);
  base::Task<void> askingAgain(bool all, bool kept);
  void keepAskings();
  void loadSince();
  std::map<std::string, std::int64_t> sinceBy() const;
  std::shared_ptr<Asking> askingOf(const std::string& nonce) const;
  base::Task<void> sinceAsked(net::Envelope envelope, std::string hub, std::string route, bool more);
  void sinceRun(const std::string& key);
  base::Task<void> sinceEnded(std::shared_ptr<Asking> asking, std::string device, int round, base::Json body,
                              std::string route);
  void sinceWhole(Asking& asking, std::optional<std::string> device);
  void sinceShort();
  void sinceDid(const std::string& text);
  void againLater();
  base::Task<void> takeEnd(net::Envelope envelope, std::string route);
  void askingStep();

  // History answers and takes.
  base::Task<void> answerSince(Ask ask);
  base::Task<std::optional<std::string>> vouched(std::string device, std::string hub);
  base::Task<int> sendPart(base::OrderedJson body, bool relay, std::string tag, std::string kind);
  base::Task<void> takeHistory(net::Envelope envelope);
  base::Task<void> takeSince(std::shared_ptr<Asking> asking, base::Json body);
  base::Task<void> keepPast(std::string address, std::vector<PastRow> rows,
                            std::optional<std::int64_t> readAt);
  base::Task<void> askHistory();
  std::string myAsking();
  base::Task<void> answerHistory(net::Envelope envelope, std::string hub, std::string route);
  void historyHad(const net::Envelope& envelope, const std::string& hub);
  base::Json answered() const;
  base::Task<std::optional<std::map<std::string, std::int64_t>>> marksHere();
  void changed();
  base::Task<void> afterChange();

  void take(const net::Received& received);
  base::Task<void> receivedOne(net::Received received);
  base::Task<void> text(std::string address, net::Envelope envelope);
  base::Task<void> friendStep(std::string address, std::string what);
  void notAFriend(const net::Received& received);
  base::Task<void> lookAgain();
  base::Task<void> ask(std::string address, bool metered);
  base::Task<void> say(std::string address, std::string what, bool metered);
  base::Task<void> set(std::string address, std::string state);

  std::string choice(const std::string& key, const std::string& fallback) const;

  std::shared_ptr<FriendsPort> port_;
  base::Clock& clock_;
  FriendsSettings* settings_ = nullptr;
  bool started_ = false;
  bool onPhone_ = false;
  bool friendsSeen_ = false;
  std::map<std::string, core::E2eState> states_;
  std::map<std::string, std::string> keyOfId_;
  std::map<std::string, std::int64_t> sentRows_;
  std::map<std::string, std::int64_t> wokenAt_;
  std::map<std::string, std::int64_t> endedAt_;
  base::LinkedMap<std::string, OutText> out_;
  std::deque<std::string> seen_;
  std::set<std::string> seenSet_;
  base::Timer outTimer_;
  base::Timer changedTimer_;
  std::optional<std::int64_t> lookedAgainAt_;
  std::optional<std::int64_t> lookedAt_;
  std::optional<base::Task<void>> lookAgainRun_;
  std::vector<base::Subscription> subscriptions_;
  std::size_t running_ = 0;
  std::string hubUrl_;
  bool hubChanged_ = false;
  base::LinkedMap<std::string, std::int64_t> readOut_;
  std::set<std::string> readKept_;
  base::Timer readTimer_;
  struct ReadBatch {
    std::int64_t at = 0;
    bool fresh = false;
    std::vector<std::pair<std::string, std::int64_t>> marks;
  };
  base::LinkedMap<std::string, ReadBatch> readSent_;
  int readTries_ = 0;
  std::map<std::string, std::int64_t> readTaken_;
  std::vector<OwnCopy> copies_;
  bool copiesRunning_ = false;
  bool copiesAgain_ = false;
  bool copiesAgainAll_ = false;
  std::size_t copiesFrom_ = 0;
  std::vector<base::Task<void>> ownTasks_;
  std::vector<std::shared_ptr<Asking>> askings_;
  std::shared_ptr<Asking> askingNow_;
  std::int64_t askedAt_ = 0;
  bool askingBusy_ = false;
  bool again_ = false;
  base::Timer sinceTimer_;
  int gotForced_ = 0;
  int shortTries_ = 0;
  std::map<std::string, Ask> asks_;
  std::map<std::string, base::Timer> askTimers_;
  std::set<std::string> answering_;
  std::map<std::string, LastAnswer> lastAnswers_;
  std::map<std::string, MoreRound> moreRounds_;
  std::deque<std::string> sinceDone_;
  std::map<std::string, std::pair<std::int64_t, std::string>> vouchCache_;
  bool historyAsked_ = false;
  int historyParts_ = 0;
  std::map<std::string, std::int64_t> historyRows_;
  std::optional<std::string> nonce_;
  base::Lifetime lifetime_;
};

}  // namespace doviridaz

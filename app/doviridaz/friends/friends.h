#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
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

  // For tests and the start-up: the queue, the seen ids, handlings still running.
  const base::LinkedMap<std::string, OutText>& queue() const { return out_; }
  const std::deque<std::string>& seen() const { return seen_; }
  std::size_t running() const { return running_; }

  static constexpr std::size_t maxSeen = 1000;
  static constexpr std::int64_t queueForMs = 259'200'000;  // 72 hours
  static constexpr base::Millis watchEvery{10'000};
  static constexpr base::Millis changedWait{120};
  static constexpr std::int64_t lookAgainMs = 15'000;
  static constexpr std::int64_t endedMs = 600'000;
  static constexpr std::int64_t wokenMs = 600'000;
  static constexpr std::int64_t waitingMs = 3'600'000;

 private:
  std::optional<core::E2eState> whose(const std::string& id) const;
  std::optional<net::Peer> peerFor(const std::string& address) const;
  net::Envelope textEnvelope(const std::string& text, std::optional<std::string> id, std::int64_t at) const;
  base::Task<bool> note(std::string text);
  static std::optional<std::string> refusalIn(const std::vector<std::string>& reasons);
  void see(const std::string& id);
  void saveOut();
  void loadOut();
  void watchOut();
  base::Task<void> resend(bool all);
  void acked(const std::string& id);
  base::Task<void> ackedRow(std::string id);
  base::Task<void> wake(net::Peer peer);
  void failForOthers();
  void copyMine(const std::string& address, const std::string& id, const std::string& text, std::int64_t at,
                bool out, bool fresh);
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
  std::optional<base::Task<void>> lookAgainRun_;
  std::vector<base::Subscription> subscriptions_;
  std::size_t running_ = 0;
  std::string hubUrl_;
  bool hubChanged_ = false;
  base::Lifetime lifetime_;
};

}  // namespace doviridaz

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/net/account/account_records.h"
#include "app/net/account/handover_code.h"
#include "app/net/account/hub_handover_room.h"
#include "base/clock.h"

namespace net {

enum class HandoverPhase { starting, waiting, compare, sent, done, refused, expired, unreachable, failed };

// What the two ends of a handover share: the room, the deadline, the phase and the sealing of messages.
class HandoverEnd {
 public:
  virtual ~HandoverEnd() = default;
  HandoverPhase phase() const { return phase_; }
  std::optional<std::string> digits() const;
  // Called on every change of phase.
  std::function<void()> onChange;

  static constexpr base::Millis lasts{120'000};

 protected:
  HandoverEnd(std::unique_ptr<HubHandoverRoom> room, base::Clock& clock);
  base::Task<bool> enter(HandoverCode code);
  void say(const base::Json& message);
  void setPhase(HandoverPhase phase);
  void end(HandoverPhase phase);
  bool proves(const base::Json& message, const std::string& word) const;
  static std::optional<base::Bytes> bytesOf(const base::Json& message, const char* key,
                                            std::optional<std::size_t> length = std::nullopt);
  virtual void handle(const base::Json& message) = 0;
  virtual void tick() {}
  virtual void ended() {}
  bool expiredNow();

  std::unique_ptr<HubHandoverRoom> room_;
  base::Clock& clock_;
  HandoverPhase phase_ = HandoverPhase::starting;
  base::Millis deadline_{0};
  std::optional<HandoverCode> code_;
  std::optional<HandoverKeys> keys_;
  std::optional<NetKeys> own_;
  base::Subscription sub_;
  base::Timer ticker_;
  bool ended_ = false;

 private:
  void packet(const base::Bytes& bytes);
};

// The new device: shows the code and receives the words.
class HandoverNewDevice : public HandoverEnd {
 public:
  HandoverNewDevice(std::unique_ptr<HubHandoverRoom> room, std::string ownRelay,
                    std::function<void(Words)> gotWords, base::Clock& clock = base::Clock::current());
  base::Task<void> start();
  void close();
  const std::optional<std::string>& codeText() const { return codeText_; }

 private:
  void handle(const base::Json& message) override;
  void ended() override;
  HandoverCode makeCode();
  std::string ownRelay_;
  std::function<void(Words)> gotWords_;
  std::optional<std::string> codeText_;
  std::optional<base::Bytes> phoneKey_;
};

// The device that holds the account: reads the code and sends the words.
class HandoverPhone : public HandoverEnd {
 public:
  HandoverPhone(std::unique_ptr<HubHandoverRoom> room, HandoverCode code, std::string ownRelay,
                base::Clock& clock = base::Clock::current());
  base::Task<void> start();
  bool approve(const Words& words);
  void refuse();
  void close();
  // The relay of a code from another relay, for the screen to name.
  const std::optional<std::string>& otherRelay() const { return otherRelay_; }

 private:
  void handle(const base::Json& message) override;
  void tick() override;
  void hello();
  bool prepare();
  HandoverCode read_;
  std::string ownRelay_;
  std::optional<std::string> otherRelay_;
  bool ready_ = false;
  bool sent_ = false;
  base::Millis lastHello_{0};
};

}  // namespace net

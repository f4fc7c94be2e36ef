#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/net/relay_carrier/hub_frames.h"
#include "app/net/relay_carrier/hub_link.h"
#include "app/net/relay_carrier/hub_relay.h"
#include "app/net/sealing/net_signer.h"
#include "app/net/switchboard/carrier.h"
#include "base/clock.h"
#include "base/json.h"
#include "base/stream.h"
#include "base/task.h"

namespace net {

// One change in a relay room; exactly one of members, came, went, lost and out is set.
struct RoomEvent {
  std::string room;
  std::optional<std::vector<std::string>> members;
  std::optional<std::string> came;
  std::optional<std::string> went;
  bool lost = false;
  bool replaced = false;  // with lost: a newer connection of this account took this one's place
  bool out = false;
};

struct RoomPacket {
  base::Bytes bytes;
  std::string from;
  std::string room;
};

struct RoomLook {
  std::vector<std::string> members;
  std::string room;
};

// The carrier that reaches other accounts through one relay server: it keeps one signed-in link to the
// relay, carries packets and room frames over it, and dials again with a back-off when the link is lost.
class HubCarrier : public Carrier {
 public:
  using Dial = std::function<base::Task<std::shared_ptr<HubLink>>(const std::string& url)>;

  // `dial` opens links (dialHub when empty).
  HubCarrier(std::shared_ptr<NetSigner> signer, std::string url, Dial dial = {},
             base::Clock& clock = base::Clock::current());
  ~HubCarrier() override;

  // This installation's device id (32 hex characters), set by the network service at its start.
  static std::string& currentDeviceId();
  // The device label this carrier signs in with, when it is not the installation's (a second device of
  // the same account in one process).
  std::optional<std::string> device;

  // Carrier.
  std::string id() const override { return "hub"; }
  std::string name() const override { return "Relay server"; }
  std::string about() const override;
  CarrierTraits traits() const override;
  CarrierState state() const override { return state_; }
  base::Stream<CarrierState>& stateChanges() override { return stateChanges_; }
  std::optional<std::string> problem() const override { return problem_; }
  base::Stream<Arrived>& arrived() override { return arrived_; }
  base::Task<void> start() override;
  base::Task<void> stop() override;
  bool reaches(const Peer&) const override { return signedIn_; }
  base::Task<Handed> send(Peer peer, base::Bytes bytes) override;
  base::Task<Handed> sendQuiet(Peer peer, base::Bytes bytes) override;

  // The link's life.
  const std::string& url() const { return url_; }
  // The network id this carrier signs in under.
  std::string signerId() const { return signer_->id(); }
  base::Bytes signerKey() const { return signer_->publicKey(); }
  const std::shared_ptr<NetSigner>& signer() const { return signer_; }
  void redial(const std::string& reason);
  void passAgain();
  base::Task<bool> alive(base::Millis wait, bool rooms = false);
  static std::string hostOf(const std::string& address);
  static base::Bytes signedV2(const std::string& host, base::ByteView challenge);
  std::optional<std::string> passRefusal() const { return passRefusal_; }
  std::int64_t upAt() const { return upAt_; }
  std::int64_t heardAt() const { return heardAt_; }
  std::int64_t since() const { return since_; }
  const std::optional<HubRelay>& relay() const { return relay_; }
  bool hosted() const { return hosted_; }
  bool adminsRooms() const { return adm_; }
  bool reactions() const { return react_; }
  const std::optional<std::string>& roomStore() const { return rooms_; }
  const std::vector<std::string>& helpers() const { return helpers_; }
  base::Stream<std::vector<std::string>>& helpersChanged() { return helpersChanged_; }

  // Hooks set by other services; each may stay empty.
  std::function<std::optional<std::string>()> passPhrase;
  std::function<std::vector<base::Json>()> homesFirst;
  std::function<void(const std::string& id)> homesKeptHere;
  std::function<void()> homesNoHome;
  std::function<std::optional<std::int64_t>(const std::string& room)> joinedAtOf;
  std::function<void(const std::string& room, std::int64_t at)> keepJoinedAt;

  // Packets and the directory.
  bool passedOn(const std::string& id) const { return fedIds_.contains(id); }
  const std::set<std::string>& waiting() const { return waiting_; }
  std::optional<std::string> reasonFor(const std::string& id) const;
  std::size_t reasonCount() const { return reasons_.size(); }
  bool sayHandles(const base::Json& request);
  base::Stream<base::Json>& handles() { return handles_; }
  base::Stream<base::Json>& homes() { return homes_; }

  // Rooms.
  using After = std::function<std::int64_t()>;
  using Settled = std::function<void(std::int64_t at)>;
  base::Task<std::vector<std::string>> join(const std::string& room, const std::string& token,
                                            After after = {}, std::optional<base::Json> ro = std::nullopt,
                                            Settled settled = {});
  bool joins(const std::string& room) const;
  void leave(const std::string& room);
  void sendRoom(const std::string& room, base::ByteView bytes, bool keep = false);
  void sendReaction(const std::string& room, base::ByteView bytes);
  void anchorRoom(const std::string& room, const base::Json& settings);
  void forgetJoinedAt(const std::string& room);
  void look(const std::string& room, const std::string& token);
  void unlook(const std::string& room);
  const base::Json& ice() const { return ice_; }
  base::Stream<RoomPacket>& roomPackets() { return roomPackets_; }
  base::Stream<RoomPacket>& roomReactions() { return roomReactions_; }
  base::Stream<RoomEvent>& roomEvents() { return roomEvents_; }
  base::Stream<RoomLook>& looks() { return looks_; }
  static HubMark markOf(const std::string& room, const std::string& token,
                        const std::optional<std::string>& owner);
  static constexpr base::Millis joinSettles{30'000};
  static constexpr base::Millis markWait{2'000};

  // Presence.
  void watch(const std::vector<std::string>& ids);
  bool watching(const std::string& id) const;
  const std::string& mode() const { return mode_; }
  void setMode(const std::string& mode);
  bool awayNow() const { return awayNow_; }
  void setAwayNow(bool away);
  const std::optional<base::Json>& push() const { return push_; }
  void setPush(std::optional<base::Json> push);
  const std::set<std::string>& here() const { return here_; }
  const std::set<std::string>& away() const { return away_; }
  const std::set<std::string>& busy() const { return busy_; }
  std::optional<std::int64_t> lastSeen(const std::string& id) const;
  std::int64_t presenceTick() const { return presenceTick_; }
  base::Stream<std::int64_t>& presenceChanges() { return presenceChanges_; }

  static constexpr base::Millis kAnswerWait{8'000};

 private:
  struct Probe {
    base::Completer<bool> done;
    bool room = false;
    base::Timer timer;
    HubLink* link = nullptr;
  };
  struct MarkWait {
    base::Timer again;
    std::int64_t at = 0;
    std::string room;
    HubLink* link = nullptr;
  };
  struct OldLink {
    std::shared_ptr<HubLink> link;
    base::Subscription sub;
  };

  // Link life.
  base::Task<void> connect();
  void listenTo(const std::shared_ptr<HubLink>& link);
  void said(HubLink* link, const HubMessage& message);
  void gone(HubLink* link);
  base::Task<void> signIn(std::shared_ptr<HubLink> link, base::Json hello);
  void signInAnswer(const base::Json& answer);
  void lost(const std::string& text, std::optional<base::Millis> again = std::nullopt);
  void drop(const std::string& reason, bool replaced = false);
  // Fails every send, probe and join still waiting for an answer.
  void endWaits(const std::string& reason);
  void setState(CarrierState state);
  void sayJson(const base::Json& message);
  bool linkedAndSignedIn() const { return link_ && signedIn_; }
  bool isCurrent(HubLink* link) const { return link_ && link_.get() == link; }
  bool isOld(HubLink* link) const;

  // Packets.
  base::Task<Handed> sendPacket(Peer peer, base::Bytes bytes, bool quiet);
  void binary(HubLink* link, const base::Bytes& frame);
  void ack(const base::Json& m);
  void nak(const base::Json& m);
  void moveNotice(const base::Json& m);
  void directory(const base::Json& m);
  void setReason(const std::string& id, const std::string& words);

  // Rooms.
  std::int64_t afterFor(const std::string& room) const;
  void joinAnswer(const base::Json& m);
  void roomMessage(const base::Json& m);
  void lookAnswer(const base::Json& m);
  void joinedAtLater(const std::string& room, std::int64_t at);
  void settle(HubLink* link, const std::string& room, std::int64_t at);
  void marked(HubLink* link, const std::string& markRoom);
  void sayJoin(const std::string& room);
  bool awaySaid() const { return awayNow_ || mode_ == "away"; }
  std::string hubMode() const { return mode_ == "busy" || mode_ == "invisible" ? mode_ : "online"; }

  // Presence.
  void presence(const base::Json& m);
  void presenceTickUp();

  std::shared_ptr<NetSigner> signer_;
  std::string url_;
  Dial dial_;
  base::Clock& clock_;
  base::Lifetime lifetime_;

  CarrierState state_ = CarrierState::off;
  base::Stream<CarrierState> stateChanges_;
  std::optional<std::string> problem_;
  base::Stream<Arrived> arrived_;
  bool running_ = false;
  bool dialing_ = false;
  std::shared_ptr<HubLink> link_;
  base::Subscription linkSub_;
  bool signedIn_ = false;
  std::deque<OldLink> oldLinks_;
  base::Timer retry_;
  int tries_ = 0;
  std::optional<std::string> passRefusal_;
  std::int64_t upAt_ = 0;
  std::int64_t heardAt_ = 0;
  std::int64_t since_ = 0;
  bool react_ = false, adm_ = false, quiet_ = false, hosted_ = false, asksPass_ = false;
  std::optional<HubRelay> relay_;
  std::optional<std::string> rooms_;
  std::vector<std::string> helpers_;
  base::Stream<std::vector<std::string>> helpersChanged_;
  std::map<std::string, std::unique_ptr<Probe>> probes_;
  std::uint32_t pingCounter_ = 0;

  std::uint32_t seq_ = 0;
  std::map<std::uint32_t, base::Completer<Handed>> pending_;
  std::map<std::uint32_t, std::string> sentTo_;
  std::set<std::string> waiting_;
  std::set<std::string> fedIds_;
  std::deque<std::string> reasonOrder_;
  std::map<std::string, std::string> reasons_;
  base::Stream<base::Json> handles_;
  base::Stream<base::Json> homes_;

  std::vector<std::string> joinedOrder_;
  std::map<std::string, std::string> joined_;
  std::map<std::string, base::Json> roOf_;
  std::map<std::string, std::pair<After, Settled>> afterOf_;
  std::map<std::string, base::Completer<std::vector<std::string>>> joining_;
  std::map<std::string, std::int64_t> joinedAt_;
  std::map<std::string, base::Timer> joinTimers_;
  std::set<std::string> marks_;
  std::set<std::string> settling_;
  std::map<std::string, std::unique_ptr<MarkWait>> markWaits_;
  std::vector<std::string> lookingOrder_;
  std::map<std::string, std::string> looking_;
  std::map<std::string, std::vector<std::string>> lookResults_;
  base::Json ice_;
  base::Stream<RoomPacket> roomPackets_;
  base::Stream<RoomPacket> roomReactions_;
  base::Stream<RoomEvent> roomEvents_;
  base::Stream<RoomLook> looks_;

  std::string mode_ = "online";
  bool awayNow_ = false;
  std::optional<base::Json> push_;
  std::vector<std::string> watchedOrder_;
  std::set<std::string> watched_;
  std::set<std::string> here_, away_, busy_;
  std::map<std::string, std::int64_t> lastSeen_;
  std::int64_t presenceTick_ = 0;
  base::Stream<std::int64_t> presenceChanges_;
};

}  // namespace net

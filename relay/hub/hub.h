#pragma once

// The relay's hub: challenges every connection, signs clients in with their account keys, routes packet
// frames to live ends, holds packets for accounts that are away, runs rooms with presence and owner
// rules, and takes identity moves. Everything runs on the relay's one event loop, without locks.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/json.h"
#include "relay/hub/hub_clock.h"
#include "relay/hub/hub_federation.h"
#include "relay/hub/hub_services.h"
#include "relay/hub/hub_socket.h"
#include "relay/hub/linked_map.h"
#include "relay/turn/turn_config.h"

namespace relay {

class HeldStore;
class HubServices;
class KeptLog;
class RelayMoves;
class HomeBook;
class HomeDesk;
struct MoveEntry;
enum class MoveChange;

struct HubConfig {
  std::optional<std::filesystem::path> folder;
  std::int64_t heldBudget = 25'165'824;
  std::optional<std::filesystem::path> heldFolder;
  std::vector<std::string> helpers;
  bool storeHeld = false;
  std::vector<std::string> names;
  std::string pass;  // empty: no pass phrase
  std::string relayId;
  std::optional<base::OrderedJson> place;  // {"city", "lat", "lon"}
  std::int64_t keptBudget = 8'388'608;
  std::int64_t keptRoomBytes = 33'554'432;  // one room's kept frames; never pushes out its only frame
  TurnConfig turn;                          // the defaults hand out no TURN credentials
  std::size_t mostMoves = 100'000;          // entries of the move ledger before new moves are refused "busy"
  HubServices* services = nullptr;          // accounts, usernames and credit, on a relay that keeps them
};

using TextSet = LinkedMap<std::string, char>;

// One signed-in client connection (or a guest behind a linked relay).
struct HubEnd {
  bool stamps = false;
  std::string from;
  std::string id;
  std::string key;  // Base64 of the compressed public key that signed in
  std::shared_ptr<HubSocket> socket;
  std::string device;
  bool away = false;
  std::function<void(const base::OrderedJson&)> say;
  TextSet rooms;
  TextSet watching;
  TextSet looks;
  bool goesHome = false;
  std::optional<std::int64_t> homeSerial;
  std::optional<std::int64_t> homeLink;
  std::set<std::string> movedTold;
  bool guest = false;
};
using EndPtr = std::shared_ptr<HubEnd>;

// A held packet or kept room frame.
struct HeldItem {
  base::Bytes frame;
  std::int64_t at = 0;
  std::uint64_t seq = 0;
  std::optional<std::string> byDevice;
  bool quiet() const { return !frame.empty() && frame[0] == 8; }
};
using HeldPtr = std::shared_ptr<HeldItem>;

struct HubRoom {
  std::string tokenHash;
  std::optional<std::string> owner;
  std::string ownerName;
  std::set<std::string> writers;
  bool adminsOnly = false;
  std::int64_t grantsVersion = -1;
  LinkedMap<std::string, std::vector<EndPtr>> members;
};

class Hub {
 public:
  static constexpr int kMostSockets = 200;
  static constexpr int kMostWaitingPerPlace = 10;
  static constexpr std::int64_t kHelloMs = 10'000;
  static constexpr std::int64_t kDayMs = 86'400'000;
  static constexpr std::int64_t kAgeMs = 30 * kDayMs;
  static constexpr std::size_t kMostFrame = 65'568;

  Hub(HubConfig config, HubFederation& federation, HubClock& clock, HubWorker& worker,
      HubTraffic* traffic = nullptr);
  ~Hub();
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;

  void start();
  void stop();

  // The door's test before it upgrades a request from a place: false answers HTTP 503. A place may have
  // only a few connections that have not signed in; a full hub still takes one while any of its sockets
  // has not signed in, since that one makes room (see attach).
  bool acceptsMore(const std::string& place) const;
  // The door counts the upgrades it has begun for a place until they reach attach or fail, so a burst of
  // parallel requests meets the limits above before any handshake work.
  void upgradeBegun(const std::string& place);
  void upgradeEnded(const std::string& place);
  // Starts a connection on any socket: from is the client's place, own spares the pass phrase (the app's
  // own in-process socket), reachedAs makes the challenge carry the relay's signature.
  void attach(std::shared_ptr<HubSocket> socket, std::string from = {}, bool own = false,
              std::optional<std::string> reachedAs = std::nullopt);

  int connected() const;
  void setHelpers(const std::vector<std::string>& helpers) { helpers_ = linkHelpers(helpers); }
  std::optional<bool> deliver(const std::string& to, const std::string& from, base::ByteView payload);
  void sweep();
  int toRead(const std::string& id) const;
  bool isHere(const std::string& id) const;
  bool knows(const std::string& id) const;
  bool signsV2(const std::string& id) const { return v2Ids_.contains(id); }
  int checkRoomHome();
  std::optional<std::int64_t> oldestKept() const;
  LinkedMap<std::string, std::int64_t> keptByRoom() const;
  RelayMoves& moves() { return *moves_; }
  std::vector<std::function<void(const std::string&, const std::string&)>> moveListeners;

  // Figures for statistics and tests.
  int sockets() const { return sockets_; }
  int waiting() const { return static_cast<int>(waiting_.size()); }
  std::size_t challenges() const { return challenges_.size(); }
  std::int64_t heldBytes() const { return heldBytes_; }
  std::int64_t keptBytes() const { return keptBytes_; }
  std::size_t heldCount(const std::string& id) const;
  std::int64_t since() const { return since_; }
  std::size_t roomCount() const { return rooms_.size(); }

  static std::vector<std::string> linkHelpers(const std::vector<std::string>& list);
  static std::set<std::string> hubNames(const std::vector<std::string>& list);
  static std::string placeOf(const std::string& text);
  static std::string nameOf(base::ByteView key);
  static bool isHex(const base::Json& value, std::size_t n);
  static std::string anchoredName(base::ByteView base, base::ByteView owner);
  static std::string adminsOnlyName(base::ByteView base, base::ByteView owner);
  static base::Bytes grantsMessage(const std::string& owner, std::int64_t version, const base::Json& grants);
  static base::Bytes stamped(base::ByteView frame, const std::string& device);
  static base::Bytes forDevice(const HubEnd& end, base::ByteView frame,
                               const std::optional<std::string>& device);
  static base::Bytes passKeyOf(const std::string& pass, const std::string& salt);
  static base::Bytes passProof(base::ByteView key, base::ByteView challenge, const std::string& id);
  static std::int64_t passWaitAfter(std::int64_t n);
  static std::vector<HeldPtr> keptFor(const std::deque<HeldPtr>& frames, std::int64_t now,
                                      std::optional<std::int64_t> after);

 private:
  struct Conn;
  struct Window {
    std::int64_t start = 0;
    std::int64_t n = 0;
  };
  struct KeptRoom {
    std::deque<HeldPtr> frames;
    std::string hash;
    std::int64_t bytes = 0;
  };
  using ConnPtr = std::shared_ptr<Conn>;

  // Connections and sign-in.
  void onMessage(const ConnPtr& conn, const HubMessage& message);
  void leave(const ConnPtr& conn);
  void hello(const ConnPtr& conn, const HubMessage& message);
  void refuse(const ConnPtr& conn, const std::string& err, int code, const std::string& reason);
  bool checkPass(const ConnPtr& conn, const base::Json& hello, const std::string& id,
                 const std::function<bool()>& signedOk);
  void signIn(const ConnPtr& conn, const base::Json& hello, const std::string& id, base::ByteView key);
  void dispatch(const EndPtr& end, const HubMessage& message);
  void tell(const std::shared_ptr<HubSocket>& socket, const base::OrderedJson& message) const;
  base::OrderedJson challengeOf(const ConnPtr& conn, const std::optional<std::string>& reachedAs);
  void startTimers();
  int waitingIn(const std::string& place) const;
  void stopWaiting(Conn& conn);
  bool makeRoom();

  // Pass phrase and newer sign-in.
  const base::Bytes& passKey();
  std::optional<std::int64_t> passWait(const std::string& place, const std::string& id,
                                       const std::function<bool()>& signedOk);
  void passWasWrong(const std::string& place);
  void passWasRight(const std::string& id);
  void loadPass();
  void savePass();
  LinkedMap<std::string, base::Json> allPass() const;
  void sawV2(const std::string& id, const std::string& place);
  bool mayPinFrom(const std::string& place);
  bool holdRefusal(const std::string& id);
  void loadV2();
  void saveV2();

  // Packets and held messages.
  void packet(const EndPtr& end, base::ByteView bytes);
  void directPacket(const EndPtr& end, base::ByteView bytes);
  void roomFrame(const EndPtr& end, base::ByteView bytes);
  std::vector<EndPtr> openEnds(const std::string& id, const HubEnd* except) const;
  void toldMoved(const EndPtr& end, const std::string& id);
  void goesHome(const EndPtr& end);
  bool hold(const std::string& id, base::Bytes frame, std::optional<std::string> byDevice);
  void holdAgain(const std::string& id, const std::vector<HeldPtr>& packets);
  std::size_t handOverHeld(const EndPtr& end, std::function<void()>& start);
  void catchUp(const EndPtr& end);
  void keep(const std::string& key, const std::string& hash, base::Bytes frame, HeldPtr loaded = nullptr);
  void removeOldestKept(const std::string& key, KeptRoom& room);
  void unstore(HeldItem& item);
  bool mayStore() const;
  HeldStore* store();
  void loadHeld();
  void retire(const std::string& id);
  void moveChanged(MoveEntry& entry, MoveChange change);
  void scheduleMovesSave();

  // Rooms, room rules and presence.
  static bool shallow(const base::Json& value);
  static bool aboutRooms(const base::Json& m);
  static bool sharedWithRooms(const base::Json& m);
  std::string keyIn(const HubEnd& end, const std::string& name) const;
  void roomSaid(const EndPtr& end, const base::Json& m);
  void join(const EndPtr& end, const base::Json& m);
  void leaveRoom(const EndPtr& end, const std::string& key);
  void outOfRooms(const EndPtr& end);
  void takeGrants(HubRoom& room, const base::Json& m);
  void onlyAdmins(const std::string& key);
  void sharedSaid(const EndPtr& end, const base::Json& m);
  void watch(const EndPtr& end, const base::Json& list);
  void setAway(const EndPtr& end, bool away);
  void setMode(const std::string& id, const std::string& mode);
  void cameIn(const std::string& id, bool wasAbsent, const base::Json& mode);
  void stillHereOrGone(const std::string& id);
  void keepSeen(const std::string& id, std::int64_t ms);
  void tellWatchers(const std::string& id, const base::OrderedJson& notice);
  void announceCame(const std::string& id);
  bool present(const std::string& id) const;
  bool shown(const std::string& id) const;
  bool allAway(const std::string& id) const;
  std::vector<EndPtr> presentEnds(const std::string& id) const;
  void look(const EndPtr& end, const base::Json& name, const base::Json& token);
  void unlook(const EndPtr& end, const std::string& name);
  std::shared_ptr<HubRoom> looked(const std::string& name);
  void showLookers(const std::string& name);
  base::OrderedJson lookAnswer(const std::string& name, const HubRoom* room) const;

  // Directory requests, moves, rooms away and guests.
  void directory(const EndPtr& end, const base::Json& m);
  HubServices::Say sayWithHome(const EndPtr& end, const std::string& dir);
  void moveSaid(const EndPtr& end, const base::Json& m);
  bool mayMove(const std::string& id, const std::string& place);
  bool roomsAway(const EndPtr& end, const HubMessage& payload);
  void roomBack(std::int64_t serial, const HubMessage& item);
  void guestSaid(std::int64_t link, std::int64_t serial, const std::string& id, const std::string& device,
                 const HubMessage& payload);
  void guestCame(const EndPtr& end, const base::Json& mode);
  void guestGone(std::int64_t link, std::int64_t serial);
  void guestsGone(std::int64_t link);
  void guestLeft(const EndPtr& end);

  HubConfig config_;
  HubFederation& federation_;
  HubClock& clock_;
  HubWorker& worker_;
  HubTraffic* traffic_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  std::unique_ptr<RelayMoves> moves_;
  std::unique_ptr<HomeBook> homeBook_;
  std::unique_ptr<HomeDesk> homeDesk_;
  HubClock::TimerId movesSave_ = 0;
  LinkedMap<std::int64_t, EndPtr> homeEnds_;
  std::int64_t homeCount_ = 0;
  LinkedMap<std::string, EndPtr> guestEnds_;
  LinkedMap<std::string, std::vector<EndPtr>> guests_;

  std::optional<base::Bytes> passKey_;
  std::string passTag_;
  LinkedMap<std::string, Window> passTries_;
  Window passWindow_;
  TextSet passKnown_;
  std::unique_ptr<KeptLog> passLog_;
  HubClock::TimerId passSave_ = 0;

  std::int64_t since_;
  std::unique_ptr<HeldStore> store_;
  bool storeMade_ = false;
  std::vector<std::string> helpers_;
  std::set<std::string> names_;

  TextSet v2Ids_;
  LinkedMap<std::string, Window> pinTries_;
  Window pinWindow_;
  std::unique_ptr<KeptLog> v2Log_;
  HubClock::TimerId v2Save_ = 0;
  std::set<HubClock::TimerId> refusalTimers_;
  LinkedMap<std::string, std::int64_t> refusedAt_;

  LinkedMap<std::string, Window> moveTriesById_;
  LinkedMap<std::string, Window> moveTriesByPlace_;

  std::int64_t heldBytes_ = 0;
  std::int64_t keptBytes_ = 0;
  LinkedMap<std::string, KeptRoom> kept_;
  LinkedMap<std::string, std::vector<EndPtr>> ends_;
  std::set<std::string> challenges_;
  LinkedMap<std::string, std::deque<HeldPtr>> held_;
  LinkedMap<std::string, std::shared_ptr<HubRoom>> rooms_;
  LinkedMap<std::string, LinkedMap<HubEnd*, EndPtr>> watchers_;
  LinkedMap<std::string, std::int64_t> lastSeen_;
  LinkedMap<std::string, std::int64_t> awaySince_;
  std::unordered_map<std::string, std::string> modes_;
  LinkedMap<std::string, LinkedMap<HubEnd*, std::pair<std::weak_ptr<HubEnd>, std::string>>> lookers_;
  HubClock::TimerId sweepTimer_ = 0;
  HubClock::TimerId homeTimer_ = 0;
  int sockets_ = 0;
  std::list<Conn*> waiting_;
  std::unordered_map<std::string, int> waitingByPlace_;
  std::unordered_map<std::string, int> upgradesByPlace_;
  int upgrades_ = 0;
  std::unordered_map<Conn*, ConnPtr> conns_;
  bool stopped_ = false;
};

}  // namespace relay

#pragma once

// What the hub needs of the relay's federation. The hub binds its own operations into federation when it
// is made; with federation off (this default) every call answers "not taken" and the hub works alone.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/json.h"
#include "relay/hub/hub_socket.h"

namespace relay {

class RelayMoves;

// The hub's operations that federation calls.
struct HubHooks {
  // Packets from other relays: true written to a live end, false held, nullopt not taken.
  std::function<std::optional<bool>(const std::string& to, const std::string& from, base::ByteView payload)>
      deliver;
  std::function<bool(const std::string& id)> isHere;
  std::function<bool(const std::string& id)> knows;
  RelayMoves* moves = nullptr;
  std::function<bool(const std::string& challenge)> isChallenge;
  std::function<void(std::int64_t link, std::int64_t serial, const std::string& id, const std::string& device,
                     const HubMessage& payload)>
      guestSaid;
  std::function<void(std::int64_t link, std::int64_t serial)> guestGone;
  std::function<void(std::int64_t link)> guestsGone;
  std::function<void(std::int64_t serial, const HubMessage& item)> roomBack;
  std::function<void()> roomHomeMoved;
};

// A relay link made from a "fed" hello: it takes every later message of its socket.
class HubFedLink {
 public:
  virtual ~HubFedLink() = default;
  virtual void message(const HubMessage& message) = 0;
  virtual void gone() = 0;
};

class HubFederation {
 public:
  // Called once with a delivery state (true, false or none) and an error word (or none).
  using PassAnswer = std::function<void(std::optional<bool> delivered, std::optional<std::string> error)>;

  virtual ~HubFederation() = default;

  virtual void bind(HubHooks hooks) { (void)hooks; }
  virtual bool off() const { return true; }
  virtual void start() {}
  virtual void stop() {}
  // Bytes still waiting in the queues to other relays.
  virtual std::int64_t queuedBytes() const { return 0; }

  // The relay's card for the challenge, and its signature over the challenge and the name reached.
  virtual std::optional<base::OrderedJson> card() { return std::nullopt; }
  virtual std::optional<base::Bytes> signReached(base::ByteView challenge, const std::string& name) {
    (void)challenge;
    (void)name;
    return std::nullopt;
  }
  virtual std::shared_ptr<HubFedLink> incoming(std::shared_ptr<HubSocket> socket, const base::Json& hello,
                                               base::ByteView challenge, const std::string& from) {
    (void)socket, (void)hello, (void)challenge, (void)from;
    return nullptr;
  }

  // The directory requests that federation answers itself ("home", "home?", "whois" with "at").
  virtual bool takesDir(const base::Json& request) {
    (void)request;
    return false;
  }
  virtual void said(const std::string& id, const base::Json& request,
                    std::function<void(const base::OrderedJson&)> say, const std::string& place) {
    (void)id, (void)request, (void)say, (void)place;
  }

  // Offers a direct packet for a recipient that lives elsewhere; true when taken (the answer comes later).
  virtual bool pass(const std::string& to, const std::string& from, base::ByteView payload, PassAnswer answer,
                    const std::string& origin) {
    (void)to, (void)from, (void)payload, (void)answer, (void)origin;
    return false;
  }

  virtual void tellMove(const base::OrderedJson& entry) { (void)entry; }

  // Rooms that live on a home relay, and guests that come from linked relays.
  virtual std::optional<std::int64_t> homeLinkNumber() { return std::nullopt; }
  virtual bool roomsAway() { return false; }
  virtual void roomTo(std::int64_t serial, const std::string& id, const std::string& device,
                      const HubMessage& payload, std::int64_t link) {
    (void)serial, (void)id, (void)device, (void)payload, (void)link;
  }
  virtual void roomEnded(std::int64_t serial, std::int64_t link) { (void)serial, (void)link; }
  virtual void roomBackTo(std::int64_t link, std::int64_t guest, const HubMessage& message) {
    (void)link, (void)guest, (void)message;
  }
  virtual bool guestLinkOpen(std::int64_t link) {
    (void)link;
    return false;
  }
  // Whether the home book lists the id as living at this relay.
  virtual bool livesHere(const std::string& id) {
    (void)id;
    return false;
  }
};

// The traffic accounting the hub reports room traffic to, and asks whether the drive runs low.
class HubTraffic {
 public:
  virtual ~HubTraffic() = default;
  virtual bool driveLow() const { return false; }
  virtual void room(const std::string& roomId, std::int64_t down, std::int64_t up) {
    (void)roomId, (void)down, (void)up;
  }
  virtual void history(const std::string& roomId, std::int64_t bytes) { (void)roomId, (void)bytes; }
};

}  // namespace relay

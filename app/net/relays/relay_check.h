#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "app/net/relay_carrier/hub_relay.h"
#include "base/clock.h"
#include "base/json.h"
#include "base/task.h"

namespace net {

// Where a relay says it stands.
struct RelayPlace {
  std::string city;
  double lat = 0;
  double lon = 0;

  static std::optional<RelayPlace> from(const base::Json& value);
};

// What checking an address found: an error for the user, or what the relay said of itself and how long
// dialling, its first message and closing took.
struct RelayCheck {
  std::optional<RelayPlace> place;
  std::optional<HubRelay> relay;
  bool hosted = false;
  bool pass = false;
  std::optional<std::string> error;
  std::optional<std::chrono::microseconds> rtt;

  bool ok() const { return !error; }
};

// Dials the address with the relay link and reads the relay's first message, within 8 s. Never fails.
base::Task<RelayCheck> checkRelay(std::string address, base::Clock& clock = base::Clock::current());

// Whether a first message is a relay's hello: a JSON object whose "hello" is 16 to 128 lower-case hex digits.
bool goodHello(const base::Json& message);

inline constexpr const char* kNothingAnswered = "Nothing answered there in time.";
inline constexpr const char* kCouldNotConnect = "Couldn't connect: ";
inline constexpr const char* kNotARelay = "A server answered there, but not as a Corvel relay.";
inline constexpr const char* kRelayFull =
    "This relay takes only a few connections from one device at a time, and this device has them. Close "
    "Corvel elsewhere on this device, or try again in a moment.";
inline constexpr const char* kOtherRelay = "Another relay answered there, not the one this address names.";

}  // namespace net

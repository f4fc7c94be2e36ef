#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/net/relay_carrier/hub_link.h"
#include "base/clock.h"
#include "base/task.h"

namespace net {

// A dial refused before any network work.
class HubDialRefused : public std::runtime_error {
 public:
  explicit HubDialRefused(const std::string& text) : std::runtime_error(text) {}
};

// Dials a relay hosted in someone's app, given its "zelko-relay://" address; set while the network service
// runs.
using HostedDialer = std::function<base::Task<std::shared_ptr<HubLink>>(const std::string& address)>;
void setHostedDialer(HostedDialer dialer);

inline constexpr base::Millis kHubDialLimit{10'000};

// Opens a link to a relay: through the hosted dialer for a "zelko-relay://" address, else a WebSocket
// through the app's outgoing session, which must open within ten seconds (TimeoutError otherwise).
base::Task<std::shared_ptr<HubLink>> dialHub(std::string address,
                                             base::Clock& clock = base::Clock::current());

// Words a dial failure for people.
std::string dialProblem(std::exception_ptr error);

}  // namespace net

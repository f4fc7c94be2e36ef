#pragma once

#include <libsoup/soup.h>

namespace net {

// Every outgoing HTTP and WebSocket connection of the app leaves through this one session, so the way out
// chosen for the app (direct, Tor, a hop through a relay) applies to all of them. Certificates are always
// checked against the system's trust store and the host name the caller asked for.
class Outgoing {
 public:
  static Outgoing& instance();

  // The session on the main loop; owned here, valid until the settings change.
  SoupSession* session();

  // How connections leave: a proxy resolver (SOCKS for Tor, a local port for a hop), or null for direct.
  void setProxyResolver(GProxyResolver* resolver);
  // A session of its own for a short probe (one connection per host, the given time-outs in seconds),
  // leaving the same way and trusting the same certificates as the shared one. The caller owns it.
  SoupSession* probeSession(unsigned connectSeconds, unsigned idleSeconds);
  // The certificates trusted for TLS: null for the system's store. Tests add a CA of their own here.
  void setTlsDatabase(GTlsDatabase* database);

 private:
  Outgoing() = default;
  void rebuild();

  SoupSession* session_ = nullptr;
  GProxyResolver* resolver_ = nullptr;
  GTlsDatabase* database_ = nullptr;
};

}  // namespace net

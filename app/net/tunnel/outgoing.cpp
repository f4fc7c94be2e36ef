#include "app/net/tunnel/outgoing.h"

namespace net {

Outgoing& Outgoing::instance() {
  static Outgoing* outgoing = new Outgoing;
  return *outgoing;
}

SoupSession* Outgoing::session() {
  if (!session_) rebuild();
  return session_;
}

void Outgoing::setProxyResolver(GProxyResolver* resolver) {
  g_set_object(&resolver_, resolver);
  g_clear_object(&session_);
}

void Outgoing::setTlsDatabase(GTlsDatabase* database) {
  g_set_object(&database_, database);
  g_clear_object(&session_);
}

SoupSession* Outgoing::probeSession(unsigned connectSeconds, unsigned idleSeconds) {
  SoupSession* session =
      soup_session_new_with_options("max-conns-per-host", 1, "timeout", connectSeconds, "idle-timeout",
                                    idleSeconds, "user-agent", "Corvel", nullptr);
  if (resolver_) soup_session_set_proxy_resolver(session, resolver_);
  if (database_) soup_session_set_tls_database(session, database_);
  return session;
}

void Outgoing::rebuild() {
  // Connections already open keep their own reference to the old session and finish on it.
  session_ = soup_session_new();
  if (resolver_) soup_session_set_proxy_resolver(session_, resolver_);
  if (database_) soup_session_set_tls_database(session_, database_);
}

}  // namespace net

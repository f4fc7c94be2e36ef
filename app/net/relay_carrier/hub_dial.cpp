#include "app/net/relay_carrier/hub_dial.h"

#include <cctype>

#include "app/net/relay_carrier/web_socket_link.h"
#include "app/net/tunnel/outgoing.h"
#include "base/gio_task.h"

namespace net {
namespace {

HostedDialer& hostedDialer() {
  static HostedDialer dialer;
  return dialer;
}

std::string trimmedLower(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
    ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
    --e;
  std::string out = text.substr(b, e - b);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

base::Task<std::shared_ptr<HubLink>> openWebSocket(std::string address, base::Clock& clock) {
  SoupMessage* message = soup_message_new("GET", address.c_str());
  if (!message) throw HubDialRefused("That is not a relay address: " + address);
  GCancellable* cancellable = g_cancellable_new();
  SoupSession* session = SOUP_SESSION(g_object_ref(Outgoing::instance().session()));
  // The link is made the moment the connection opens: a relay speaks first, and its first message
  // must find our handlers already in place.
  auto opening = base::gioCall<std::shared_ptr<HubLink>>(
      [session, message, cancellable](GAsyncReadyCallback done, gpointer data) {
        soup_session_websocket_connect_async(session, message, nullptr, nullptr, G_PRIORITY_DEFAULT,
                                             cancellable, done, data);
      },
      [&clock](GObject* source, GAsyncResult* result) -> std::shared_ptr<HubLink> {
        GError* error = nullptr;
        SoupWebsocketConnection* c =
            soup_session_websocket_connect_finish(SOUP_SESSION(source), result, &error);
        base::throwIfError(error);
        auto link = WebSocketLink::wrap(c, clock);
        g_object_unref(c);
        return link;
      });
  std::shared_ptr<HubLink> link;
  std::exception_ptr failure;
  try {
    link = co_await base::timeout(opening, kHubDialLimit, clock);
  } catch (const base::TimeoutError&) {
    // The late opening is cancelled; if it completes anyway, its link is closed with it.
    g_cancellable_cancel(cancellable);
    opening.whenDone([opening] {
      if (!opening.hasError()) opening.result()->close();
    });
    failure = std::current_exception();
  } catch (...) {
    failure = std::current_exception();
  }
  g_object_unref(cancellable);
  g_object_unref(message);
  g_object_unref(session);
  if (failure) std::rethrow_exception(failure);
  co_return link;
}

}  // namespace

void setHostedDialer(HostedDialer dialer) {
  hostedDialer() = std::move(dialer);
}

base::Task<std::shared_ptr<HubLink>> dialHub(std::string address, base::Clock& clock) {
  if (trimmedLower(address).rfind("zelko-relay://", 0) == 0) {
    if (!hostedDialer())
      throw HubDialRefused("A relay hosted from someone's app can't be reached from here.");
    co_return co_await hostedDialer()(address);
  }
  co_return co_await openWebSocket(std::move(address), clock);
}

std::string dialProblem(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const HubDialRefused& e) {
    return e.what();
  } catch (const base::GioError& e) {
    if (*e.what()) return e.what();
    return "the connection failed";
  } catch (const base::TimeoutError&) {
    return "The relay server did not answer in time";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace net

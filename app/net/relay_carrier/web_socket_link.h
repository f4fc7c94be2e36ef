#pragma once

#include <libsoup/soup.h>

#include <memory>
#include <vector>

#include "app/net/relay_carrier/hub_link.h"
#include "base/clock.h"

namespace net {

// A relay link over one WebSocket from the app's outgoing session. Incoming messages larger than a relay
// frame and its JSON are refused (the connection closes), and a protocol ping goes out every 25 seconds:
// when no answer came since the last one, the link ends like any other loss.
class WebSocketLink : public HubLink, public std::enable_shared_from_this<WebSocketLink> {
 public:
  // The largest relay frame, plus room for the JSON around it.
  static constexpr guint64 kMaxIncoming = 65568 + 8192;
  static constexpr base::Millis kPingEvery{25'000};

  // Takes a reference to the connection.
  static std::shared_ptr<WebSocketLink> wrap(SoupWebsocketConnection* connection,
                                             base::Clock& clock = base::Clock::current());
  ~WebSocketLink() override;

  void say(const HubMessage& message) override;
  base::Task<void> close() override;
  // What arrives before the first call is kept and handed over then, in order: the relay speaks first,
  // possibly before whoever dialled has started to listen.
  base::Stream<HubMessage>& said() override;
  std::optional<int> closeCode() const override { return closeCode_; }
  bool isWebSocket() const override { return true; }

 private:
  WebSocketLink(SoupWebsocketConnection* connection, base::Clock& clock);
  void start();
  void ended();
  void take(HubMessage message);

  SoupWebsocketConnection* connection_;
  base::Clock& clock_;
  base::Stream<HubMessage> said_;
  base::Timer pingCheck_;
  bool pongSinceCheck_ = true;
  bool ended_ = false;
  bool handedOver_ = false;
  bool flushPosted_ = false;
  std::vector<HubMessage> early_;
  std::optional<int> closeCode_;
  base::Completer<void> closed_;
  gulong handlers_[3] = {0, 0, 0};
};

}  // namespace net

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/state/notifier.h"
#include "app/desktop/platform/secret_store.h"
#include "app/settings/services/api_seal.h"
#include "base/clock.h"
#include "base/task.h"

typedef struct _SoupWebsocketConnection SoupWebsocketConnection;
typedef struct _SoupSession SoupSession;

namespace core {
class AppState;
}

namespace services {

// Offers the local API to a program elsewhere through a channel of the relay, without opening a port:
// both ends derive the channel, the relay token and the frame key from the connection string the user
// copies out of the app. The connection string lives in the secret store; the settings keep only whether
// one is set. Nothing starts it but the API settings pane calling `apply`.
class ApiRemote {
 public:
  explicit ApiRemote(std::shared_ptr<desktop::SecretStore> secrets = nullptr, base::Clock* clock = nullptr);
  ~ApiRemote();
  static ApiRemote& instance();

  static bool on(const core::AppState& state);
  base::Task<std::string> connection(core::AppState& state);
  base::Task<std::string> newConnection(core::AppState& state);
  std::string relayBase() const;
  base::Task<void> apply(core::AppState& state);

  core::Observed<std::string>& status() { return status_; }

  // The relay hub the app uses; until the network service provides it, the build's default hub.
  std::function<std::string()> hubUrl;
  // Where connections leave from; by default the app's one outgoing session.
  std::function<SoupSession*()> session;

  static int retrySeconds(int failures);

 private:
  struct Link;
  void close();
  void connect(std::shared_ptr<ApiSeal> seal);
  base::Task<void> connectTask(std::shared_ptr<ApiSeal> seal);
  void lost(const std::string& reason, SoupWebsocketConnection* socket);
  void heard(SoupWebsocketConnection* socket, std::shared_ptr<ApiSeal> seal, int type, std::string bytes);

  std::shared_ptr<desktop::SecretStore> secrets_;
  base::Clock* clock_;
  SoupWebsocketConnection* socket_ = nullptr;
  Link* link_ = nullptr;  // the signal handlers' data of socket_
  std::optional<base::Clock::TimerId> retry_;
  int failures_ = 0;
  bool wanted_ = false;
  std::optional<std::string> identity_;
  std::optional<std::string> secret_;  // the kept connection string, read once
  core::Observed<std::string> status_{"off"};
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace services

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/state/notifier.h"
#include "app/desktop/platform/secret_store.h"
#include "base/task.h"

typedef struct _SoupServer SoupServer;
typedef struct _SoupServerMessage SoupServerMessage;
typedef struct _GHashTable GHashTable;

namespace core {
class AppState;
}

namespace services {

// Serves the local API over plain HTTP on this computer (127.0.0.1 only, unless the user allows the
// local network), guarded by a bearer token. The token lives in the secret store; the settings keep only
// whether one is set. Nothing starts it but the API settings pane calling `apply`.
class ApiServer {
 public:
  explicit ApiServer(std::shared_ptr<desktop::SecretStore> secrets = nullptr);
  ~ApiServer();
  static ApiServer& instance();

  static bool on(const core::AppState& state);
  static bool lan(const core::AppState& state);
  static long long port(const core::AppState& state);
  // The stored token, or a new one when none of at least 32 characters is kept.
  base::Task<std::string> token(core::AppState& state);
  base::Task<std::string> newToken(core::AppState& state);

  base::Task<void> apply(core::AppState& state);
  void stop();
  static bool sameText(std::string_view given, std::string_view expected);

  // "address:port" texts served, or none while not serving.
  core::Observed<std::optional<std::vector<std::string>>>& addresses() { return addresses_; }
  core::Observed<std::optional<std::string>>& problem() { return problem_; }
  // The port really listened on (the settings may ask for 0 in tests).
  std::optional<unsigned> listeningPort() const;

  static constexpr std::size_t kBodyLimit = 1 << 20;

 private:
  static void onRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, void* self);
  static void onHeaders(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, void* self);
  base::Task<void> handle(SoupServerMessage* message, std::string path);
  base::Task<std::string> storedToken();

  std::shared_ptr<desktop::SecretStore> secrets_;
  SoupServer* server_ = nullptr;
  std::optional<std::string> bindingKey_;
  core::AppState* state_ = nullptr;
  std::optional<std::string> token_;  // the kept token, read once
  core::Observed<std::optional<std::vector<std::string>>> addresses_{std::nullopt};
  core::Observed<std::optional<std::string>> problem_{std::nullopt};
};

}  // namespace services

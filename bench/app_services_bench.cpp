// The local API over loopback (a libsoup client on the same loop as the server, so each figure includes the
// client's share) and the PIN verifier's cost.
#include <benchmark/benchmark.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/core/state/app_state.h"
#include "app/desktop/platform/memory_secret_store.h"
#include "app/net/sealing/account_crypto.h"
#include "app/settings/services/api_server.h"
#include "base/main_loop.h"

namespace {

struct Served {
  core::AppState state;
  services::ApiServer server{std::make_shared<desktop::MemorySecretStore>()};
  std::string url;
  std::string auth;
  SoupSession* session = soup_session_new_with_options("max-conns-per-host", 64, nullptr);
  Served() {
    state.set("api_local", "on");
    state.set("api_port", "0");
    base::runUntilDone(server.apply(state));
    url = "http://127.0.0.1:" + std::to_string(*server.listeningPort()) + "/api/api.ping";
    auth = "Bearer " + base::runUntilDone(server.token(state));
  }
  ~Served() { g_object_unref(session); }
};

struct Flight {
  std::chrono::steady_clock::time_point start;
  std::vector<double>* latencies;
  int* pending;
  bool* failed;
};

void sendOne(Served& served, std::vector<double>& latencies, int& pending, bool& failed) {
  SoupMessage* message = soup_message_new("POST", served.url.c_str());
  soup_message_headers_replace(soup_message_get_request_headers(message), "Authorization",
                               served.auth.c_str());
  GBytes* body = g_bytes_new_static("{}", 2);
  soup_message_set_request_body_from_bytes(message, "application/json", body);
  g_bytes_unref(body);
  ++pending;
  auto* flight = new Flight{std::chrono::steady_clock::now(), &latencies, &pending, &failed};
  soup_session_send_and_read_async(
      served.session, message, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* f = static_cast<Flight*>(data);
        GError* error = nullptr;
        GBytes* answer = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &error);
        if (error) {
          *f->failed = true;
          g_error_free(error);
        }
        if (answer) g_bytes_unref(answer);
        f->latencies->push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - f->start).count());
        --*f->pending;
        delete f;
      },
      flight);
  g_object_unref(message);
}

void BM_LocalApiPing(benchmark::State& state) {
  static Served served;
  const int inFlight = static_cast<int>(state.range(0));
  std::vector<double> latencies;
  int pending = 0;
  bool failed = false;
  std::size_t requests = 0;
  for (auto _ : state) {
    // One batch: keep `inFlight` requests going until 200 have been answered.
    const std::size_t goal = latencies.size() + 200;
    std::size_t sent = 0;
    while (latencies.size() < goal) {
      while (pending < inFlight && sent < 200) {
        sendOne(served, latencies, pending, failed);
        ++sent;
      }
      g_main_context_iteration(nullptr, TRUE);
    }
    requests += 200;
  }
  if (failed) state.SkipWithError("a request failed");
  std::sort(latencies.begin(), latencies.end());
  state.counters["requests_per_s"] =
      benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kIsRate);
  state.counters["p50_us"] = latencies[latencies.size() / 2];
  state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
}
BENCHMARK(BM_LocalApiPing)->Arg(1)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);

// One PIN check: Argon2id with 19456 KiB and 2 iterations, the parameters of every new PIN.
void BM_PinVerifier(benchmark::State& state) {
  const base::Bytes salt(16, 9);
  for (auto _ : state) {
    auto key = net::AccountCrypto::passwordKey("246813", salt, 1, 19456, 2);
    benchmark::DoNotOptimize(key);
  }
}
BENCHMARK(BM_PinVerifier)->Unit(benchmark::kMillisecond);

}  // namespace

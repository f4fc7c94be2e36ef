// Round trips of a 200-byte sealed envelope A -> B -> A through one zelko_relay on loopback: each device
// has its keys, forward secrecy, a relay carrier and a switchboard, as in the app. Prints round trips per
// second and the 50th and 99th percentile latency.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/net/relay_carrier/tests/relay_fixture.h"
#include "base/main_loop.h"

using namespace net;
using namespace net::relay_e2e;

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
  char tmpl[] = "/tmp/zk-relay-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::filesystem::path dir = tmpl;
  base::Clock& clock = base::Clock::system();
  int status = 0;
  {
    Relay relay(dir / "relay", freePort());
    Device a(relay.url(), clock), b(relay.url(), clock);
    a.know(b);
    b.know(a);
    for (Device* d : {&a, &b}) {
      base::runUntilDone(d->secrecy.tryLoad());
      base::runUntilDone(d->secrecy.refresh(), std::chrono::seconds(30));
      base::runUntilDone(d->board.start());
      if (!base::runUntil([&] { return d->hub.state() == CarrierState::up; })) {
        std::fprintf(stderr, "the relay could not be reached\n");
        return 1;
      }
    }
    // B says back whatever A says.
    base::Subscription echo = b.board.received().listen([&](const Received& r) {
      Envelope::Options o;
      o.body = r.envelope.body();
      b.board.send(b.peer(a), Envelope("text", std::move(o)));
    });
    const std::string words(200 - 12, 'x');  // {"t":"..."} comes to 200 bytes
    std::vector<double> millis;
    millis.reserve(rounds);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds + 50; ++i) {
      const std::size_t before = a.received.size();
      const auto t0 = std::chrono::steady_clock::now();
      a.board.send(a.peer(b), text(words));
      if (!base::runUntil([&] { return a.received.size() > before; })) {
        std::fprintf(stderr, "round %d did not come back\n", i);
        status = 1;
        break;
      }
      const auto t1 = std::chrono::steady_clock::now();
      if (i >= 50) millis.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!millis.empty()) {
      std::sort(millis.begin(), millis.end());
      std::printf("relay round trips: %zu in %.2f s, %.0f per second, p50 %.3f ms, p99 %.3f ms\n",
                  millis.size(), seconds, millis.size() / seconds, millis[millis.size() / 2],
                  millis[millis.size() * 99 / 100]);
    }
    base::runUntilDone(a.board.dispose());
    base::runUntilDone(b.board.dispose());
  }
  base::drain();
  std::filesystem::remove_all(dir);
  return status;
}

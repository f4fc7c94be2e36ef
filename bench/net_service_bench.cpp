// The network service: from start to signed in on a zelko_relay on loopback, and the delivery ledger
// booking 100,000 sends (time of the bookings, of the save, and the size of what was written).

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/net/relay_carrier/tests/relay_fixture.h"
#include "app/net/service/net.h"
#include "app/net/service/tests/test_ground.h"
#include "app/net/switchboard/files_fs_store.h"
#include "base/main_loop.h"

using namespace net;
namespace fs = std::filesystem;

namespace {

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

std::uintmax_t bytesIn(const fs::path& folder) {
  std::uintmax_t total = 0;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(folder, ec))
    if (e.is_regular_file(ec)) total += e.file_size(ec);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const int starts = argc > 1 ? std::atoi(argv[1]) : 20;
  const int sends = argc > 2 ? std::atoi(argv[2]) : 100'000;
  char tmpl[] = "/tmp/zk-net-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path dir = tmpl;
  {
    relay_e2e::Relay relay(dir / "relay", relay_e2e::freePort());
    testing::TestGround ground, other;
    ground.befriend(other);
    ground.settings["net_hub"] = relay.url();
    std::vector<double> times;
    for (int i = 0; i < starts; ++i) {
      Net net;
      net.routesStore = [&] {
        return std::make_shared<FilesFsStore>(std::optional<fs::path>(dir / "routes"));
      };
      net.ledgerStore = [&] {
        return std::make_shared<FilesFsStore>(std::optional<fs::path>(dir / "ledger"));
      };
      const auto began = std::chrono::steady_clock::now();
      base::runUntilDone(net.start(ground), std::chrono::seconds(30));
      if (!base::runUntil([&] { return net.hub() && net.hub()->state() == CarrierState::up; })) {
        std::fprintf(stderr, "the relay could not be reached\n");
        return 1;
      }
      times.push_back(msSince(began));
      base::runUntilDone(net.shutdown(), std::chrono::seconds(30));
    }
    std::sort(times.begin(), times.end());
    std::printf("Net start to signed in: median %.1f ms, fastest %.1f ms, slowest %.1f ms (%d starts)\n",
                times[times.size() / 2], times.front(), times.back(), starts);

    const fs::path folder = dir / "ledger-bench";
    auto store = std::make_shared<FilesFsStore>(std::optional<fs::path>(folder));
    Ledger ledger(
        std::string(32, 'd'), [](const std::string&) { return true; }, ground.keys.id(), store);
    base::runUntilDone(ledger.load());
    const Peer peer{other.keys.id(), std::nullopt, std::nullopt, std::nullopt};
    const auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < sends; ++i) {
      Envelope::Options o;
      o.id = "e" + std::to_string(i);
      ledger.sent(peer, Envelope("text", o), i % 3 == 0 ? Handed::held : Handed::passed, "hub");
    }
    const double booked = msSince(began);
    const auto saving = std::chrono::steady_clock::now();
    base::runUntilDone(ledger.flush(), std::chrono::seconds(60));
    const double saved = msSince(saving);
    std::printf(
        "Ledger: %d sends booked in %.1f ms (%.2f us each), saved in %.1f ms, %ju bytes on disk (%zu kept)\n",
        sends, booked, booked * 1000.0 / sends, saved, bytesIn(folder), ledger.sentTo(peer.id).size());
  }
  fs::remove_all(dir);
  return 0;
}

// zelko_relay: the relay hub run on its own, without the app.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/private_file.h"
#include "relay/accounts/kept_services.h"
#include "relay/host_limits/relay_host_limits.h"
#include "relay/hub/asio_hub_clock.h"
#include "relay/hub/hub.h"
#include "relay/hub/hub_federation.h"
#include "relay/hub/relay_key.h"
#include "relay/hub_door/hub_door.h"
#include "relay/hub_door/relay_banner.h"
#include "relay/traffic/traffic.h"
#include "relay/ws_door/http_door.h"

namespace asio = boost::asio;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;

namespace {

constexpr const char* usage =
    "usage: zelko_relay --listen HOST:PORT --data DIR [--limits FILE] [--name HOST]... [--pass-file FILE]\n"
    "                   [--keep-accounts [--admins FILE]]\n"
    "\n"
    "Runs a Corvel relay hub on HOST:PORT (port 0 picks a free port), with WebSocket clients on /hub.\n"
    "\n"
    "  --listen HOST:PORT  address to listen on, e.g. 127.0.0.1:8080 or [::1]:0\n"
    "  --data DIR          the relay's private folder: held packets, room history and its books\n"
    "  --limits FILE       hosting limits as JSON (disk, up, down, month, resetDay, ...); traffic is then\n"
    "                      accounted in DIR/usage.json and paced to those limits\n"
    "  --name HOST         a host name clients reach this relay as (repeatable; enables the newer sign-in)\n"
    "  --pass-file FILE    a pass phrase clients must prove, read from the file's first line\n"
    "  --keep-accounts     keep accounts, usernames and credit in DIR (accounts/, directory/, credit.json),\n"
    "                      answering account, directory and credit requests instead of refusing them\n"
    "  --admins FILE       with --keep-accounts: the administrators' public keys (compressed P-256 in\n"
    "                      Base64), one a line; without it no one is an administrator\n"
    "  --help              this text\n";

struct Options {
  std::string host;
  unsigned short port = 0;
  fs::path data;
  std::optional<fs::path> limits;
  std::vector<std::string> names;
  std::optional<fs::path> passFile;
  bool keepAccounts = false;
  std::optional<fs::path> admins;
};

std::optional<Options> parse(int argc, char** argv) {
  Options options;
  bool listen = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << usage;
      std::exit(0);
    } else if (arg == "--listen") {
      auto v = value();
      if (!v) return std::nullopt;
      auto colon = v->rfind(':');
      if (colon == std::string::npos) return std::nullopt;
      options.host = v->substr(0, colon);
      if (options.host.size() >= 2 && options.host.front() == '[' && options.host.back() == ']')
        options.host = options.host.substr(1, options.host.size() - 2);
      try {
        int port = std::stoi(v->substr(colon + 1));
        if (port < 0 || port > 65535) return std::nullopt;
        options.port = static_cast<unsigned short>(port);
      } catch (const std::exception&) {
        return std::nullopt;
      }
      listen = true;
    } else if (arg == "--data") {
      auto v = value();
      if (!v) return std::nullopt;
      options.data = *v;
    } else if (arg == "--limits") {
      auto v = value();
      if (!v) return std::nullopt;
      options.limits = *v;
    } else if (arg == "--pass-file") {
      auto v = value();
      if (!v) return std::nullopt;
      options.passFile = *v;
    } else if (arg == "--keep-accounts") {
      options.keepAccounts = true;
    } else if (arg == "--admins") {
      auto v = value();
      if (!v) return std::nullopt;
      options.admins = *v;
    } else if (arg == "--name") {
      auto v = value();
      if (!v) return std::nullopt;
      options.names.push_back(*v);
    } else {
      std::cerr << "zelko_relay: unknown argument " << arg << "\n";
      return std::nullopt;
    }
  }
  if (!listen || options.data.empty() || (options.admins && !options.keepAccounts)) return std::nullopt;
  return options;
}

// The credit service's signed POSTs, answered on the loop like everything else of the relay.
void answerCredit(relay::CreditDoor& door, relay::DoorRequest& request) {
  const auto& head = request.head();
  auto header = [&](const char* name) { return std::string(head[name]); };
  relay::CreditRequest credit{std::string(head.method_string()),
                              request.path(),
                              header("x-zelko-key"),
                              header("x-zelko-time"),
                              header("x-zelko-sig"),
                              head.body()};
  const auto answer = door.answer(credit);
  request.answer(answer.status, base::compact(answer.body), "application/json; charset=utf-8");
}

}  // namespace

int main(int argc, char** argv) {
  auto options = parse(argc, argv);
  if (!options) {
    std::cerr << usage;
    return 2;
  }
  try {
    asio::io_context io;
    base::ensurePrivateFolder(options->data);
    base::ensurePrivateFolder(options->data / "held");

    std::optional<relay::RelayHostLimits> limits;
    if (options->limits) {
      auto bytes = base::readFileBytes(*options->limits);
      if (bytes) limits = relay::RelayHostLimits::decode(base::textOf(*bytes));
      if (!limits) {
        std::cerr << "zelko_relay: " << options->limits->string() << " holds no valid limits\n";
        return 2;
      }
    }
    std::unique_ptr<relay::Traffic> traffic;
    std::unique_ptr<relay::TrafficForHub> hubTraffic;
    if (limits) {
      traffic = std::make_unique<relay::Traffic>(io.get_executor(), options->data, *limits,
                                                 options->data / "usage.json");
      hubTraffic = std::make_unique<relay::TrafficForHub>(*traffic);
    }
    // The hosting defaults: a 16 MiB budget over all connections, 4 MiB of backlog for each.
    relay::WireBudget budget(io.get_executor(), relay::WireSettings{4194304, 16777216, traffic.get()});

    relay::AsioHubClock clock(io);
    relay::AsioHubWorker worker;
    relay::HubFederation federation;
    // The pass phrase comes from a file so it never shows in the process list.
    std::string pass;
    if (options->passFile) {
      auto bytes = base::readFileBytes(*options->passFile);
      if (!bytes) {
        std::cerr << "zelko_relay: no pass phrase file " << options->passFile->string() << "\n";
        return 2;
      }
      pass = base::textOf(*bytes);
      pass = pass.substr(0, pass.find_first_of("\r\n"));
      base::wipe(*bytes);
    }
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    relay::RelayKey key = relay::RelayKey::load(options->data, now);

    relay::HubConfig config;
    config.relayId = key.id;
    config.pass = pass;
    config.folder = options->data;
    config.heldFolder = options->data / "held";
    config.storeHeld = true;
    config.names = options->names;
    if (limits) {
      config.heldBudget = std::min<std::int64_t>(limits->disk / 10, 50'000'000'000);
      config.keptBudget = std::min<std::int64_t>(limits->disk / 5, 100'000'000'000);
    }
    std::unique_ptr<relay::KeptServices> kept;
    if (options->keepAccounts) {
      std::vector<std::string> admins;
      if (options->admins) admins = relay::KeptServices::readAdmins(*options->admins);
      kept = std::make_unique<relay::KeptServices>(
          options->data, [&clock] { return clock.now(); }, admins);
      config.services = kept.get();
    }
    relay::Hub hub(config, federation, clock, worker, hubTraffic.get());
    hub.start();
    if (traffic) traffic->start();

    bool running = true;
    relay::HttpDoor door(io, tcp::endpoint(asio::ip::make_address(options->host), options->port),
                         [&](std::shared_ptr<relay::DoorRequest> request) {
                           std::string path = request->path();
                           if (running && path.size() >= 4 && path.compare(path.size() - 4, 4, "/hub") == 0)
                             relay::acceptAtHub(hub, request, &budget);
                           else if (running && kept && relay::CreditDoor::takes(path))
                             answerCredit(kept->creditDoor(), *request);
                           else
                             relay::answerBanner(*request);
                         });

    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code& error, int) {
      if (error) return;
      running = false;
      door.stop();
      hub.stop();
      if (traffic) traffic->close();
      io.stop();
    });

    std::string shown =
        options->host.find(':') != std::string::npos ? "[" + options->host + "]" : options->host;
    std::cout << "zelko_relay: listening on " << shown << ":" << door.port() << " as relay " << key.id
              << std::endl;
    io.run();
    // Let the close frames of the ends the hub closed go out before the process ends.
    io.restart();
    io.run_for(std::chrono::milliseconds(500));
    std::cout << "zelko_relay: stopped" << std::endl;
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "zelko_relay: " << e.what() << "\n";
    return 1;
  }
}

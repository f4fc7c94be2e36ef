#pragma once

// Shared by the relay end-to-end tests and the round-trip benchmark: a real zelko_relay process and an
// app-side device with its keys, forward secrecy, relay carrier and switchboard.

#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/net/relay_carrier/hub_carrier.h"
#include "app/net/sealing/forward_secrecy.h"
#include "app/net/sealing/fs_worker.h"
#include "app/net/sealing/keys_signer.h"
#include "app/net/sealing/net_crypto.h"
#include "app/net/sealing/tests/fs_fakes.h"
#include "app/net/switchboard/secrecy_engine.h"
#include "app/net/switchboard/switchboard.h"

namespace net::relay_e2e {

namespace fs = std::filesystem;

inline int freePort() {
  GSocket* s = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* any = g_inet_socket_address_new(loopback, 0);
  g_socket_bind(s, any, TRUE, nullptr);
  GSocketAddress* bound = g_socket_get_local_address(s, nullptr);
  const int port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  g_object_unref(any);
  g_object_unref(loopback);
  g_socket_close(s, nullptr);
  g_object_unref(s);
  return port;
}

// A zelko_relay process with its own data folder, started and stopped by the test.
class Relay {
 public:
  Relay(fs::path data, int port, std::vector<std::string> extra = {})
      : data_(std::move(data)), port_(port), extra_(std::move(extra)) {
    start();
  }
  ~Relay() { kill(); }

  void start() {
    const std::string listen = "127.0.0.1:" + std::to_string(port_);
    std::vector<const char*> argv = {ZELKO_RELAY_PROGRAM, "--listen", listen.c_str(), "--data",
                                     data_.c_str(),       "--name",   listen.c_str()};
    for (const auto& e : extra_)
      argv.push_back(e.c_str());
    argv.push_back(nullptr);
    GError* error = nullptr;
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE);
    // A test that dies must not leave its relay behind: it would hold the test runner's output open.
    g_subprocess_launcher_set_child_setup(
        launcher, [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGKILL); }, nullptr, nullptr);
    process_ = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
    g_object_unref(launcher);
    if (!process_) throw std::runtime_error(error->message);
    GDataInputStream* out = g_data_input_stream_new(g_subprocess_get_stdout_pipe(process_));
    char* line = g_data_input_stream_read_line(out, nullptr, nullptr, nullptr);
    const bool listening = line != nullptr && std::string(line).find("listening") != std::string::npos;
    g_free(line);
    if (!listening) throw std::runtime_error("zelko_relay did not start");
    g_object_unref(out);
  }

  // Ends the process at once, as a crash would.
  void kill() {
    if (!process_) return;
    g_subprocess_force_exit(process_);
    g_subprocess_wait(process_, nullptr, nullptr);
    g_clear_object(&process_);
  }

  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_) + "/hub"; }

 private:
  fs::path data_;
  int port_;
  std::vector<std::string> extra_;
  GSubprocess* process_ = nullptr;
};

// One account's device as the app has it: its keys, forward secrecy, the relay carrier and the switchboard.
struct Device {
  class Peers : public PeerBook {
   public:
    std::optional<Peer> byId(const std::string& id) const override {
      auto it = peers.find(id);
      return it == peers.end() ? std::nullopt : std::optional<Peer>(it->second);
    }
    std::map<std::string, Peer> peers;
  };

  Device(const std::string& relayUrl, base::Clock& clock)
      : keys(NetKeys::generate()),
        signer(std::make_shared<KeysSigner>(keys)),
        deviceId(base::toHex(NetCrypto::randomBytes(16))),
        worker(clock),
        secrecy(deviceId, settings, secrets, clock, worker),
        engine(secrecy, deviceId),
        hub(signer, relayUrl, HubCarrier::Dial(), clock),
        board({&hub}, &engine, keys.id(), peers, clock) {
    sub = board.received().listen([this](const Received& r) { received.push_back(r); });
    ackSub = board.acked().listen([this](const std::string& id) { acked.push_back(id); });
  }

  void know(const Device& other) {
    peers.peers[other.keys.id()] =
        Peer{other.keys.id(), *NetCrypto::conversationKey(keys, other.keys.publicKey()), std::nullopt,
             std::nullopt};
  }
  const Peer& peer(const Device& other) { return peers.peers.at(other.keys.id()); }

  NetKeys keys;
  std::shared_ptr<KeysSigner> signer;
  std::string deviceId;
  testing::MemoryStore settings, secrets;
  AsideFsWorker worker;
  ForwardSecrecy secrecy;
  SecrecyEngine engine;
  Peers peers;
  HubCarrier hub;
  Switchboard board;
  std::vector<Received> received;
  std::vector<std::string> acked;
  base::Subscription sub, ackSub;
};

inline Envelope text(const std::string& words) {
  Envelope::Options o;
  o.body = {{"t", words}};
  return Envelope("text", std::move(o));
}

}  // namespace net::relay_e2e

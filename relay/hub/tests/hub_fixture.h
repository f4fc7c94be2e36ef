#pragma once

// A hub on a manual clock with in-memory sockets, and clients that sign in with real P-256 keys.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "relay/hub/hub.h"
#include "relay/hub/manual_clock.h"
#include "relay/hub/tests/fake_socket.h"
#include "relay/hub/tests/test_keys.h"
#include "relay/wire/hub_wire.h"

namespace relay::testing {

class HubFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    hub_.reset();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  std::filesystem::path folder() {
    if (folder_.empty()) {
      char tmpl[] = "/tmp/zk-hub-XXXXXX";
      EXPECT_NE(mkdtemp(tmpl), nullptr);
      folder_ = tmpl;
    }
    return folder_;
  }

  Hub& makeHub(HubConfig config = {}) {
    hub_ = std::make_unique<Hub>(std::move(config), federation_, clock_, worker_);
    hub_->start();
    return *hub_;
  }

  std::shared_ptr<FakeSocket> connect(const std::string& from = "198.51.100.3", bool own = false) {
    auto socket = std::make_shared<FakeSocket>(clock_);
    hub_->attach(socket, from, own);
    return socket;
  }

  static base::Bytes challengeOf(const FakeSocket& socket) {
    return *base::fromHex(socket.texts().front()["hello"].get<std::string>());
  }

  static base::Json helloV1(const FakeSocket& socket, const TestKey& key) {
    return base::Json{{"key", key.keyBase64()},
                      {"sig", key.signBase64(wire::signedV1(challengeOf(socket)))},
                      {"id", key.id()}};
  }

  static base::Json helloV2(const FakeSocket& socket, const TestKey& key, const std::string& host) {
    std::string lowered = host;
    for (auto& c : lowered)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return base::Json{{"key", key.keyBase64()},
                      {"sig", key.signBase64(wire::signedV2(lowered, challengeOf(socket)))},
                      {"id", key.id()},
                      {"v", 2},
                      {"host", host}};
  }

  // Signs a client in and returns its socket; extra keys are merged into the hello.
  std::shared_ptr<FakeSocket> signIn(const TestKey& key, const base::Json& extra = base::Json::object()) {
    auto socket = connect();
    auto hello = helloV1(*socket, key);
    hello.update(extra);
    socket->say(hello);
    clock_.runPosted();
    EXPECT_EQ(socket->texts().at(1)["ok"], true) << socket->texts().at(1).dump();
    return socket;
  }

  static base::Bytes direct(std::uint32_t seq, const std::string& to, const std::string& payload,
                            std::uint8_t kind = 1) {
    base::Bytes frame{kind, static_cast<std::uint8_t>(seq >> 24), static_cast<std::uint8_t>(seq >> 16),
                      static_cast<std::uint8_t>(seq >> 8), static_cast<std::uint8_t>(seq)};
    const auto id = *base::fromHex(to);
    frame.insert(frame.end(), id.begin(), id.end());
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
  }

  static base::Bytes roomFrame(std::uint8_t kind, const std::string& room, const std::string& payload) {
    base::Bytes frame{kind};
    const auto id = *base::fromHex(room);
    frame.insert(frame.end(), id.begin(), id.end());
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
  }

  ManualClock clock_;
  ManualWorker worker_;
  HubFederation federation_;
  std::unique_ptr<Hub> hub_;
  std::filesystem::path folder_;
};

}  // namespace relay::testing

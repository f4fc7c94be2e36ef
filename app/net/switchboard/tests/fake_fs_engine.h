#pragma once

#include <set>
#include <string>
#include <vector>

#include "app/net/switchboard/fs_engine.h"

namespace net::testing {

// Stands in for forward secrecy: its "seal" is a marker byte before the envelope, and what opening gives
// is set by the test.
class FakeFsEngine : public FsEngine {
 public:
  explicit FakeFsEngine(std::string device) : device_(std::move(device)) {}

  bool loaded() const override { return isLoaded; }
  std::string deviceId() const override { return device_; }
  bool due() const override { return false; }
  base::Task<void> refresh() override { co_return; }
  std::optional<FsBundle> bundleFor(const std::string&, const std::string&) override {
    FsBundle b;
    b.device = device_;
    b.prekeyId = "01020304";
    return b;
  }
  std::vector<FsBundle> targets(const std::string&) override { return peerDevices; }
  bool pqReady(const std::string&, const std::vector<FsBundle>&, const std::string&) override { return false; }
  base::Task<base::Bytes> sealAway(base::Bytes envelope, std::string, base::Bytes, bool, std::vector<FsBundle>,
                                   std::string) override {
    ++seals;
    envelope.insert(envelope.begin(), 0xF5);
    co_return envelope;
  }
  bool needsOld(const std::string&) override { return false; }
  base::Task<FsOpened> openAway(std::string, base::Bytes, base::Bytes body, std::string) override {
    FsOpened out;
    out.result = openAs;
    if (!body.empty() && body[0] == 0xF5) out.plain = base::Bytes(body.begin() + 1, body.end());
    co_return out;
  }
  void heard(const std::string& peerId, const base::Json& bundle) override {
    heardFrom.push_back(peerId + " " + bundle.dump());
  }
  void sawOld(const std::string& peerId, const std::string& device) override { old.push_back(peerId + "/" + device); }
  std::vector<std::string> devicesIn(base::ByteView) override { return sealedTo; }
  bool passAgain(const std::string&) override { return false; }
  bool wasPassed(const std::string& tag) override { return passed.count(tag) > 0; }
  void markPassed(const std::string& tag) override { passed.insert(tag); }

  bool isLoaded = true;
  FsResult openAs = FsResult::opened;
  std::vector<FsBundle> peerDevices;
  std::vector<std::string> sealedTo;
  std::vector<std::string> heardFrom;
  std::vector<std::string> old;
  std::set<std::string> passed;
  int seals = 0;

 private:
  std::string device_;
};

}  // namespace net::testing

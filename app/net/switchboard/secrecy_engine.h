#pragma once

#include "app/net/sealing/forward_secrecy.h"
#include "app/net/switchboard/fs_engine.h"

namespace net {

// This device's forward secrecy as the switchboard sees it.
class SecrecyEngine : public FsEngine {
 public:
  SecrecyEngine(ForwardSecrecy& secrecy, std::string deviceId)
      : secrecy_(secrecy), deviceId_(std::move(deviceId)) {}

  bool loaded() const override { return secrecy_.loaded(); }
  std::string deviceId() const override { return deviceId_; }
  bool due() const override { return secrecy_.due(); }
  base::Task<void> refresh() override { return secrecy_.refresh(); }
  std::optional<FsBundle> bundleFor(const std::string& peerId, const std::string& me) override {
    return secrecy_.bundleFor(peerId, me);
  }
  std::vector<FsBundle> targets(const std::string& peerId) override { return secrecy_.targets(peerId); }
  bool pqReady(const std::string& peerId, const std::vector<FsBundle>& targets, const std::string& me) override {
    return secrecy_.pqReady(peerId, targets, me);
  }
  base::Task<base::Bytes> sealAway(base::Bytes envelope, std::string me, base::Bytes key, bool pq,
                                   std::vector<FsBundle> targets, std::string peerId) override {
    return secrecy_.sealAway(std::move(envelope), std::move(me), std::move(key), pq, std::move(targets),
                             std::move(peerId));
  }
  bool needsOld(const std::string& peerId) override { return secrecy_.needsOld(peerId); }
  base::Task<FsOpened> openAway(std::string sender, base::Bytes key, base::Bytes body, std::string me) override {
    return secrecy_.openAway(std::move(sender), std::move(key), std::move(body), std::move(me));
  }
  void heard(const std::string& peerId, const base::Json& bundle) override { secrecy_.heard(peerId, bundle); }
  void sawOld(const std::string& peerId, const std::string& device) override { secrecy_.sawOld(peerId, device); }
  std::vector<std::string> devicesIn(base::ByteView body) override { return ForwardSecrecy::devicesIn(body); }
  bool passAgain(const std::string& tag) override { return secrecy_.passAgain(tag); }
  bool wasPassed(const std::string& tag) override { return secrecy_.wasPassed(tag); }
  void markPassed(const std::string& tag) override { secrecy_.markPassed(tag); }

 private:
  ForwardSecrecy& secrecy_;
  std::string deviceId_;
};

}  // namespace net

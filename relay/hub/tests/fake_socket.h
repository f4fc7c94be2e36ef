#pragma once

// A hub socket in memory: records what the hub sends, lets a test speak for the client, and reports its
// end on the loop after a close, as a real socket does.

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "relay/hub/hub_clock.h"
#include "relay/hub/hub_socket.h"

namespace relay::testing {

class FakeSocket : public HubSocket {
 public:
  explicit FakeSocket(HubClock& clock) : clock_(clock) {}

  void add(HubMessage message) override {
    if (open_) sent.push_back(std::move(message));
  }
  void close(std::optional<int> code = std::nullopt, std::string reason = {}) override {
    if (!open_) return;
    open_ = false;
    closeCode = code;
    closeReason = reason;
    if (onDone_) clock_.post(onDone_);
  }
  bool isOpen() const override { return open_; }
  bool overBudget() const override { return full; }
  void listen(std::function<void(HubMessage)> onMessage, std::function<void()> onDone) override {
    onMessage_ = std::move(onMessage);
    onDone_ = std::move(onDone);
  }

  void say(const std::string& text) {
    if (onMessage_) onMessage_(text);
  }
  void say(const base::Json& json) { say(json.dump()); }
  void sayBytes(const base::Bytes& bytes) {
    if (onMessage_) onMessage_(bytes);
  }
  // The client's side goes away without a close from the hub.
  void drop() {
    open_ = false;
    if (onDone_) clock_.post(onDone_);
  }

  std::vector<base::Json> texts() const {
    std::vector<base::Json> out;
    for (const auto& m : sent)
      if (const auto* text = std::get_if<std::string>(&m)) out.push_back(base::Json::parse(*text));
    return out;
  }
  std::vector<base::Bytes> frames() const {
    std::vector<base::Bytes> out;
    for (const auto& m : sent)
      if (const auto* bytes = std::get_if<base::Bytes>(&m)) out.push_back(*bytes);
    return out;
  }
  base::Json lastText() const {
    const auto all = texts();
    return all.empty() ? base::Json() : all.back();
  }
  // Every text message after the first n, then forgets nothing.
  std::vector<base::Json> textsAfter(std::size_t n) const {
    auto all = texts();
    return std::vector<base::Json>(all.begin() + static_cast<std::ptrdiff_t>(std::min(n, all.size())),
                                   all.end());
  }

  std::vector<HubMessage> sent;
  bool full = false;  // as a peer that stopped reading: its backlog is at its budget
  std::optional<int> closeCode;
  std::string closeReason;

 private:
  HubClock& clock_;
  bool open_ = true;
  std::function<void(HubMessage)> onMessage_;
  std::function<void()> onDone_;
};

}  // namespace relay::testing

#pragma once

// The test backend: answers the facade's calls from memory, so screens and services run without a phone,
// a link or a store. Tests script single calls, hold answers back, and read the log of calls made.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/core/facade/sms_calls.h"
#include "base/clock.h"

namespace core {

class MemoryCalls : public SmsCalls {
 public:
  // Answers one call; throwing fails it.
  using Handler = std::function<Json(const Json& arguments)>;
  struct Call {
    std::string method;
    Json arguments;
  };

  explicit MemoryCalls(CallsKind kind = CallsKind::standalone, std::set<std::string> capabilities = {});

  base::Task<Json> invokeMethod(std::string method, Json arguments) override;
  CallsKind kind() const override { return kind_; }
  bool offers(std::string_view capability) const override;

  // Scripting: a handler, a fixed answer or a failure for one call name, in place of the memory's own.
  void on(const std::string& method, Handler handler);
  void answer(const std::string& method, Json value);
  void fail(const std::string& method, const std::string& text);
  void forget(const std::string& method);

  // While held, answers wait (in order) until release() or for `delay` on `clock` when one is set.
  void hold(bool on) { held_ = on; }
  void release();
  std::size_t waiting() const { return waiting_.size(); }
  void delay(base::Millis by, base::Clock& clock);

  const std::vector<Call>& log() const { return log_; }
  std::size_t count(const std::string& method) const;
  void clearLog() { log_.clear(); }

  // The memory itself.
  std::map<std::string, std::string>& prefs() { return prefs_; }
  std::map<std::string, std::string>& secrets() { return secrets_; }
  // Conversation rows by thread id, in the shape the backends send ("id", "date", "people", ...).
  std::map<std::int64_t, Json>& threads() { return threads_; }
  // Message maps of each thread, oldest first.
  std::map<std::int64_t, std::vector<Json>>& messages() { return messages_; }
  std::map<std::int64_t, std::vector<std::uint8_t>>& parts() { return parts_; }
  // Clock the memory stamps new texts with.
  void setClock(base::Clock& clock) { clock_ = &clock; }

 private:
  Json answerFromMemory(const std::string& method, const Json& arguments);
  Json conversationsPage(const Json& arguments) const;
  std::int64_t threadFor(const Json& addresses);

  CallsKind kind_;
  std::set<std::string> capabilities_;
  std::map<std::string, Handler> handlers_;
  bool held_ = false;
  std::deque<std::function<void()>> waiting_;
  base::Millis delay_{0};
  base::Clock* delayClock_ = nullptr;
  std::vector<Call> log_;
  std::map<std::string, std::string> prefs_;
  std::map<std::string, std::string> secrets_;
  std::map<std::int64_t, Json> threads_;
  std::map<std::int64_t, std::vector<Json>> messages_;
  std::map<std::int64_t, std::vector<std::uint8_t>> parts_;
  std::int64_t nextRow_ = 1;
  base::Clock* clock_ = &base::Clock::current();
};

}  // namespace core

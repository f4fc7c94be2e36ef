#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/state/notifier.h"
#include "base/json.h"
#include "base/task.h"

namespace services {

using ApiJson = base::OrderedJson;

// The API's error: a machine code and a whole sentence for the calling program.
class ApiError : public std::runtime_error {
 public:
  ApiError(std::string code, std::string message);
  const std::string& code() const { return code_; }
  const std::string& message() const { return message_; }
  ApiJson toJson() const;

 private:
  std::string code_;
  std::string message_;
};

struct ApiMethod {
  std::string name;  // group "." verb
  std::string summary;
  std::vector<ApiJson> params;
  std::string returns;
  bool danger = false;
  std::function<base::Task<ApiJson>(ApiJson params)> handler;

  std::string group() const;
  ApiJson toJson() const;
};

struct ApiCall {
  std::string method;
  std::string via;      // "here", "http" or "relay"
  std::int64_t at = 0;  // ms since the epoch
  bool ok = false;
  std::int64_t ms = 0;
  std::optional<std::string> message;
  bool operator==(const ApiCall&) const = default;
};

// The local API's methods, their self-description, calls with a log of the recent ones, and the request
// and answer envelope both transports use.
class Api {
 public:
  Api();
  static Api& instance();

  void registerMethod(ApiMethod method);
  std::vector<const ApiMethod*> methods() const;
  std::vector<std::string> groups() const;
  const ApiMethod* find(const std::string& name) const;
  ApiJson describe() const;

  base::Task<ApiJson> call(std::string name, ApiJson params, std::string via = "here");
  base::Task<ApiJson> answer(ApiJson request, std::string via);

  // Newest first, at most 50, in memory only.
  core::Observed<std::vector<ApiCall>>& callLog() { return callLog_; }

  static constexpr std::size_t kLogSize = 50;

 private:
  void log(const std::string& method, const std::string& via, std::int64_t startUs, bool ok,
           std::optional<std::string> message);

  std::vector<ApiMethod> registry_;  // in order of first registration
  core::Observed<std::vector<ApiCall>> callLog_{{}};
};

// The error's own sentence without a leading name of a generic error kind.
std::string withoutKindPrefix(std::string text);

}  // namespace services

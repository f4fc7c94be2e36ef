#include "app/settings/services/api.h"

#include <algorithm>
#include <chrono>

#include "base/clock.h"

namespace services {
namespace {

constexpr int kVersion = 1;

std::int64_t nowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

ApiJson failure(const ApiJson* id, const ApiError& error) {
  ApiJson answer = ApiJson::object();
  if (id) answer["id"] = *id;
  answer["ok"] = false;
  answer["error"] = error.toJson();
  return answer;
}

}  // namespace

ApiError::ApiError(std::string code, std::string message)
    : std::runtime_error(code + ": " + message), code_(std::move(code)), message_(std::move(message)) {}

ApiJson ApiError::toJson() const {
  ApiJson json;
  json["code"] = code_;
  json["message"] = message_;
  return json;
}

std::string ApiMethod::group() const {
  return name.substr(0, name.find('.'));
}

ApiJson ApiMethod::toJson() const {
  ApiJson json;
  json["name"] = name;
  json["group"] = group();
  json["summary"] = summary;
  json["params"] = ApiJson::array();
  for (const auto& param : params)
    json["params"].push_back(param);
  json["returns"] = returns;
  json["danger"] = danger;
  return json;
}

Api::Api() {
  registerMethod({"api.ping",
                  "Answers at once: whether the API is there and which version it speaks.",
                  {},
                  "{\"pong\": true, \"version\": int}",
                  false,
                  [](ApiJson) -> base::Task<ApiJson> {
                    ApiJson pong;
                    pong["pong"] = true;
                    pong["version"] = kVersion;
                    co_return pong;
                  }});
  registerMethod({"api.describe",
                  "Every method, its parameters, what it answers and an example: this documentation as JSON.",
                  {},
                  "{\"api\", \"version\", \"methods\": [...]}",
                  false,
                  [this](ApiJson) -> base::Task<ApiJson> { co_return describe(); }});
}

Api& Api::instance() {
  static Api api;
  return api;
}

void Api::registerMethod(ApiMethod method) {
  for (auto& held : registry_) {
    if (held.name == method.name) {
      held = std::move(method);
      return;
    }
  }
  registry_.push_back(std::move(method));
}

const ApiMethod* Api::find(const std::string& name) const {
  for (const auto& held : registry_)
    if (held.name == name) return &held;
  return nullptr;
}

std::vector<const ApiMethod*> Api::methods() const {
  std::vector<const ApiMethod*> sorted;
  for (const auto& held : registry_)
    sorted.push_back(&held);
  // Names are ASCII, so byte order is code-unit order.
  std::sort(sorted.begin(), sorted.end(),
            [](const ApiMethod* a, const ApiMethod* b) { return a->name < b->name; });
  return sorted;
}

std::vector<std::string> Api::groups() const {
  std::vector<std::string> seen;
  for (const auto& held : registry_)
    if (std::find(seen.begin(), seen.end(), held.group()) == seen.end()) seen.push_back(held.group());
  return seen;
}

ApiJson Api::describe() const {
  ApiJson json;
  json["api"] = "zelko-messaging";
  json["version"] = kVersion;
  json["methods"] = ApiJson::array();
  for (const ApiMethod* method : methods())
    json["methods"].push_back(method->toJson());
  return json;
}

void Api::log(const std::string& method, const std::string& via, std::int64_t startUs, bool ok,
              std::optional<std::string> message) {
  ApiCall entry;
  entry.method = method;
  entry.via = via;
  entry.at = base::Clock::current().epochMs() - (nowUs() - startUs) / 1000;
  entry.ok = ok;
  entry.ms = (nowUs() - startUs) / 1000;
  entry.message = std::move(message);
  std::vector<ApiCall> next;
  next.reserve(kLogSize);
  next.push_back(std::move(entry));
  for (const auto& old : callLog_.value()) {
    if (next.size() >= kLogSize) break;
    next.push_back(old);
  }
  callLog_.set(std::move(next));
}

base::Task<ApiJson> Api::call(std::string name, ApiJson params, std::string via) {
  const std::int64_t start = nowUs();
  const ApiMethod* method = find(name);
  if (!method) {
    log(name, via, start, false, "no such method");
    throw ApiError("not_found", "There is no method called \"" + name + "\". GET /api lists them.");
  }
  // The handler is copied: a method registered again while this call waits must not pull it away.
  auto handler = method->handler;
  std::optional<ApiError> apiError;
  std::optional<std::string> otherError;
  ApiJson result;
  try {
    result = co_await handler(std::move(params));
  } catch (const ApiError& error) {
    apiError = error;
  } catch (const std::exception& error) {
    otherError = withoutKindPrefix(error.what());
  } catch (...) {
    otherError = "unknown error";
  }
  if (apiError) {
    log(name, via, start, false, apiError->message());
    throw *apiError;
  }
  if (otherError) {
    log(name, via, start, false, *otherError);
    throw ApiError("failed", *otherError);
  }
  log(name, via, start, true, std::nullopt);
  co_return result;
}

base::Task<ApiJson> Api::answer(ApiJson request, std::string via) {
  std::optional<ApiJson> id;
  if (request.is_object()) {
    auto found = request.find("id");
    if (found != request.end() && !found->is_null()) id = *found;
  }
  const ApiJson* idRef = id ? &*id : nullptr;
  if (!request.is_object() || !request.contains("method") || !request["method"].is_string()) {
    co_return failure(idRef, ApiError("bad_params", "\"method\" is needed"));
  }
  const std::string method = request["method"].get<std::string>();
  ApiJson params = ApiJson::object();
  if (request.contains("params") && request["params"].is_object()) params = request["params"];

  std::optional<ApiError> error;
  ApiJson result;
  try {
    result = co_await call(method, std::move(params), via);
  } catch (const ApiError& failed) {
    error = failed;
  }
  if (error) co_return failure(idRef, *error);
  ApiJson answer = ApiJson::object();
  if (id) answer["id"] = *id;
  answer["ok"] = true;
  answer["result"] = std::move(result);
  co_return answer;
}

std::string withoutKindPrefix(std::string text) {
  for (const char* kind : {"Bad state", "Exception", "StateError", "PlatformException"}) {
    const std::string prefix = kind;
    if (text.rfind(prefix, 0) != 0) continue;
    std::size_t at = prefix.size();
    if (at < text.size() && (text[at] == ':' || text[at] == '(')) {
      ++at;
      while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
      return text.substr(at);
    }
  }
  return text;
}

}  // namespace services

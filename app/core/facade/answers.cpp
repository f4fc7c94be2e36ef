#include "app/core/facade/answers.h"

#include "app/core/records/read_rules.h"
#include "app/core/records/shape_error.h"

namespace core::answers {
namespace {

[[noreturn]] void wrong(std::string_view call, std::string_view wanted) {
  throw ShapeError("\"" + std::string(call) + "\" did not answer " + std::string(wanted));
}

}  // namespace

Json map(const Json& answer, std::string_view call, bool required) {
  if (answer.is_null()) {
    if (required) wrong(call, "a map");
    return Json::object();
  }
  if (!answer.is_object()) wrong(call, "a map");
  return answer;
}

std::optional<Json> optionalMap(const Json& answer, std::string_view call) {
  if (answer.is_null()) return std::nullopt;
  if (!answer.is_object()) wrong(call, "a map");
  return answer;
}

Json list(const Json& answer, std::string_view call) {
  if (answer.is_null()) return Json::array();
  if (!answer.is_array()) wrong(call, "a list");
  return answer;
}

std::vector<Json> listOfMaps(const Json& answer, std::string_view call) {
  std::vector<Json> out;
  for (const auto& element : list(answer, call)) {
    if (!element.is_object()) wrong(call, "a list of maps");
    out.push_back(element);
  }
  return out;
}

std::vector<std::string> listOfStrings(const Json& answer, std::string_view call) {
  std::vector<std::string> out;
  for (const auto& element : list(answer, call)) {
    if (!element.is_string()) wrong(call, "a list of strings");
    out.push_back(element.get<std::string>());
  }
  return out;
}

std::int64_t whole(const Json& answer, std::string_view call, bool required, std::int64_t fallback) {
  if (answer.is_null()) {
    if (required) wrong(call, "a number");
    return fallback;
  }
  if (!answer.is_number()) wrong(call, "a number");
  return wholeOf(answer);
}

std::optional<std::string> optionalString(const Json& answer, std::string_view call) {
  if (answer.is_null()) return std::nullopt;
  if (!answer.is_string()) wrong(call, "a string");
  return answer.get<std::string>();
}

std::string string(const Json& answer, std::string_view call) {
  if (!answer.is_string()) wrong(call, "a string");
  return answer.get<std::string>();
}

bool boolean(const Json& answer, std::string_view call, bool fallback) {
  if (answer.is_null()) return fallback;
  if (!answer.is_boolean()) wrong(call, "a boolean");
  return answer.get<bool>();
}

std::optional<base::Bytes> optionalBytes(const Json& answer, std::string_view call) {
  if (answer.is_null()) return std::nullopt;
  if (answer.is_binary()) return base::Bytes(answer.get_binary().begin(), answer.get_binary().end());
  if (!answer.is_array()) wrong(call, "bytes");
  base::Bytes out;
  out.reserve(answer.size());
  for (const auto& b : answer) {
    if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255)
      wrong(call, "bytes");
    out.push_back(static_cast<std::uint8_t>(b.get<std::int64_t>()));
  }
  return out;
}

base::Bytes bytes(const Json& answer, std::string_view call) {
  auto out = optionalBytes(answer, call);
  if (!out) wrong(call, "bytes");
  return *out;
}

Json bytesValue(base::ByteView bytes) {
  Json out = Json::array();
  for (auto b : bytes)
    out.push_back(b);
  return out;
}

}  // namespace core::answers

#include "app/core/state/kept_lists.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/core/facade/sms.h"
#include "app/core/records/shape_error.h"

namespace core {
namespace {

const base::Json& member(const base::Json& blob, const char* key, bool (base::Json::*isType)() const,
                         const char* kind) {
  static const base::Json none;
  if (!blob.is_object() || !blob.contains(key) || blob.at(key).is_null()) return none;
  const base::Json& value = blob.at(key);
  if (!(value.*isType)()) throw ShapeError(std::string("kept \"") + key + "\" is not " + kind);
  return value;
}

std::int64_t whole(const base::Json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (!value.is_number()) throw ShapeError("kept \"threads\" holds a value that is not a number");
  const double number = value.get<double>();
  // Whole numbers of a double are exact up to 2^53; beyond the integer range the value means nothing.
  if (!(std::fabs(number) < 9.2e18)) throw ShapeError("kept \"threads\" holds a number out of range");
  return static_cast<std::int64_t>(number);
}

}  // namespace

KeptLists& KeptLists::instance() {
  static KeptLists* lists = new KeptLists(Sms::instance());
  return *lists;
}

KeptLists::KeptLists(Sms& sms, std::shared_ptr<KeptBlobSource> source)
    : sms_(sms), source_(std::move(source)) {}

base::Task<bool> KeptLists::pull() {
  std::optional<base::Json> blob;
  if (source_) blob = co_await source_->kept();
  pulled_ = true;
  if (!blob) co_return false;

  member(*blob, "inbox", &base::Json::is_object, "an object");
  std::map<std::string, std::int64_t> threads;
  for (const auto& [key, value] : member(*blob, "threads", &base::Json::is_object, "an object").items())
    threads[key] = whole(value);
  std::vector<std::string> msgs;
  for (const auto& element : member(*blob, "msgs", &base::Json::is_array, "a list"))
    msgs.push_back(element.is_string() ? element.get<std::string>() : element.dump());

  if (threads.empty() && msgs.empty()) co_return false;
  co_return co_await sms_.addHiddenLists(std::move(threads), std::move(msgs));
}

}  // namespace core

#include "relay/accounts/json_shelf.h"

#include "base/failure.h"
#include "base/private_file.h"

namespace relay {

namespace fs = std::filesystem;

JsonShelf::JsonShelf(fs::path folder) : folder_(std::move(folder)) {
  base::ensurePrivateFolder(folder_);
  // A write cut short leaves its temp file beside the record, which is still whole; the temp goes.
  for (const auto& item : fs::directory_iterator(folder_)) {
    if (item.path().filename().string().find(".json.tmp-") == std::string::npos) continue;
    std::error_code ignored;
    fs::remove(item.path(), ignored);
  }
}

void JsonShelf::put(const std::string& name, const base::OrderedJson& record) {
  base::writePrivateFile(folder_ / (name + ".json"), base::compact(record));
}

void JsonShelf::remove(const std::string& name) {
  std::error_code ignored;
  fs::remove(folder_ / (name + ".json"), ignored);
}

std::optional<base::Json> JsonShelf::get(const std::string& name) const {
  const auto path = folder_ / (name + ".json");
  const auto bytes = base::readFileBytes(path);
  if (!bytes) return std::nullopt;
  auto json = base::parseJson(base::textOf(*bytes));
  if (!json || !json->is_object())
    throw zelko::Failure("The relay's file " + path.string() + " can't be read.");
  return json;
}

void JsonShelf::forEach(const std::function<void(const base::Json&)>& each) const {
  for (const auto& item : fs::directory_iterator(folder_)) {
    if (!item.is_regular_file() || item.path().extension() != ".json") continue;
    const auto bytes = base::readFileBytes(item.path());
    if (!bytes) continue;
    const auto json = base::parseJson(base::textOf(*bytes));
    // Records are only ever replaced whole, so a damaged one is the disk's doing: the relay stops and says
    // which, rather than treat the record as absent and later write a fresh one over it.
    if (!json || !json->is_object())
      throw zelko::Failure("The relay's file " + item.path().string() + " can't be read.");
    each(*json);
  }
}

}  // namespace relay

#include "relay/accounts/json_shelf.h"

#include "base/private_file.h"

namespace relay {

namespace fs = std::filesystem;

JsonShelf::JsonShelf(fs::path folder) : folder_(std::move(folder)) {
  base::ensurePrivateFolder(folder_);
}

void JsonShelf::put(const std::string& name, const base::OrderedJson& record) {
  base::writePrivateFile(folder_ / (name + ".json"), base::compact(record));
}

void JsonShelf::remove(const std::string& name) {
  std::error_code ignored;
  fs::remove(folder_ / (name + ".json"), ignored);
}

void JsonShelf::forEach(const std::function<void(const base::Json&)>& each) const {
  for (const auto& item : fs::directory_iterator(folder_)) {
    if (!item.is_regular_file() || item.path().extension() != ".json") continue;
    try {
      const auto bytes = base::readFileBytes(item.path());
      if (!bytes) continue;
      const auto json = base::parseJson(base::textOf(*bytes));
      if (json && json->is_object()) each(*json);
    } catch (const std::exception&) {
      continue;
    }
  }
}

}  // namespace relay

#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/json.h"

namespace relay {

// A folder of small JSON files, one per record, each written whole through base::writePrivateFile (a
// synced temp file renamed over the old one), so a crash leaves every record either old or new. Names are
// the caller's checked keys (hex), never outside text.
class JsonShelf {
 public:
  explicit JsonShelf(std::filesystem::path folder);

  void put(const std::string& name, const base::OrderedJson& record);
  void remove(const std::string& name);
  // One record, nullopt when there is none; throws zelko::Failure when it is damaged.
  std::optional<base::Json> get(const std::string& name) const;
  // Every record; throws zelko::Failure naming a file that is not a JSON object.
  void forEach(const std::function<void(const base::Json&)>& each) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace relay

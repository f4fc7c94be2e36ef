#include "app/doviridaz/people/kept_texts.h"

#include "base/json.h"
#include "base/private_file.h"

namespace doviridaz {
namespace {

base::OrderedJson readAll(const std::filesystem::path& path) {
  std::optional<base::Bytes> bytes;
  try {
    bytes = base::readFileBytes(path);
  } catch (const std::exception&) {
    return base::OrderedJson::object();
  }
  if (!bytes) return base::OrderedJson::object();
  auto json = base::parseOrderedJson(base::textOf(*bytes));
  if (!json || !json->is_object()) return base::OrderedJson::object();
  return *json;
}

}  // namespace

std::string KeptTexts::recall(const std::string& key) const {
  auto all = readAll(path_);
  auto it = all.find(key);
  return it != all.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void KeptTexts::remember(const std::string& key, const std::string& value) {
  auto all = readAll(path_);
  auto it = all.find(key);
  if (it != all.end() && it->is_string() && it->get<std::string>() == value) return;
  all[key] = value;
  if (path_.has_parent_path()) base::ensurePrivateFolder(path_.parent_path());
  base::writePrivateFile(path_, base::compact(all));
}

}  // namespace doviridaz

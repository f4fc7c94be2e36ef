#pragma once

#include <filesystem>
#include <string>

namespace doviridaz {

// Settings texts of the people service (vouches, told home records, owed group deliveries) in one private
// file, written whole or not at all. A damaged or missing file reads as holding nothing.
class KeptTexts {
 public:
  explicit KeptTexts(std::filesystem::path path) : path_(std::move(path)) {}

  // The text under the key; an empty text when unset.
  std::string recall(const std::string& key) const;
  // Writes through only when the value changed; throws zelko::Failure when the file cannot be written.
  void remember(const std::string& key, const std::string& value);

 private:
  std::filesystem::path path_;
};

}  // namespace doviridaz

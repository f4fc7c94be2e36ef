#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/doviridaz/people/buddies_port.h"

namespace doviridaz {

// Keeps the people list in one private file, written whole or not at all, so a kill in the middle of a
// save leaves the list as it was before it.
class BuddiesFile : public BuddiesPort {
 public:
  explicit BuddiesFile(std::filesystem::path path) : path_(std::move(path)) {}

  void keep(const std::string& json) override;
  std::optional<std::string> kept() override;

 private:
  std::filesystem::path path_;
};

}  // namespace doviridaz

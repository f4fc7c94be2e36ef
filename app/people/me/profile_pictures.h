#pragma once

#include <map>
#include <optional>
#include <string>

#include "app/core/state/notifier.h"

namespace me {

// One profile picture in three sizes, each base64 text of a JPEG (empty when that size could not be made).
struct ProfilePicture {
  std::string sharp;
  std::string small;
  std::string full;
};

// Other people's pictures by person id, for the run; each named by its hash.
class ProfilePictures : public core::Notifier {
 public:
  static ProfilePictures& instance();

  static constexpr std::size_t kMostPicture = 48'000;
  static constexpr std::size_t kMostBanner = 12'000;

  // The stored picture; none when there is none or a given hash names another (newer) one.
  std::optional<std::string> of(const std::string& id, const std::string& hash = {}) const;
  void keep(const std::string& id, const std::string& picture, const std::string& markOf = {});

  // The first 6 bytes of SHA-256 of the text, in hex; empty for an empty picture.
  static std::string hashOf(const std::string& picture);
  static bool base64Shape(const std::string& text);
  static bool goodBanner(const std::string& text);

 private:
  struct Entry {
    std::string hash;
    std::string picture;
  };
  std::map<std::string, Entry> byId_;
};

}  // namespace me

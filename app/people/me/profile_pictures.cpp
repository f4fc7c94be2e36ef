#include "app/people/me/profile_pictures.h"

#include <algorithm>

#include "base/bytes.h"
#include "crypto/sha256.h"

namespace me {

ProfilePictures& ProfilePictures::instance() {
  static ProfilePictures* store = new ProfilePictures();
  return *store;
}

std::string ProfilePictures::hashOf(const std::string& picture) {
  if (picture.empty()) return {};
  const base::Bytes digest = crypto::sha256(base::bytesOf(picture));
  return base::toHex(base::ByteView(digest.data(), 6));
}

bool ProfilePictures::base64Shape(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/' || c == '=';
  });
}

bool ProfilePictures::goodBanner(const std::string& text) {
  return !text.empty() && text.size() <= kMostBanner && base64Shape(text);
}

std::optional<std::string> ProfilePictures::of(const std::string& id, const std::string& hash) const {
  const auto it = byId_.find(id);
  if (it == byId_.end()) return std::nullopt;
  if (!hash.empty() && hash != it->second.hash) return std::nullopt;
  return it->second.picture;
}

void ProfilePictures::keep(const std::string& id, const std::string& picture, const std::string& markOf) {
  if (id.empty()) return;
  if (picture.empty()) {
    if (byId_.erase(id) > 0) notifyListeners();
    return;
  }
  if (picture.size() > kMostPicture || !base64Shape(picture)) return;
  const std::string hash = hashOf(markOf.empty() ? picture : markOf);
  const auto it = byId_.find(id);
  if (it != byId_.end() && it->second.hash == hash && it->second.picture == picture) return;
  byId_[id] = Entry{hash, picture};
  notifyListeners();
}

}  // namespace me

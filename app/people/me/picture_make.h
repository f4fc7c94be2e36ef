#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/people/me/profile_pictures.h"
#include "base/bytes.h"
#include "base/task.h"

namespace me {

// A part of a picture in fractions of its width and height (0 to 1), as the crop screen gives it.
struct CropArea {
  double left = 0;
  double top = 0;
  double width = 1;
  double height = 1;
};

// A cut ready to be written as a file.
struct CutPicture {
  base::Bytes bytes;
  std::string extension;  // "jpg" or "png"
};

struct PixelRect {
  double left = 0, top = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

// Picture making runs on a worker; each gives nothing when the picture cannot be read, cut or brought
// under its cap, and never throws.
base::Task<std::optional<std::pair<int, int>>> pictureSizeOf(base::Bytes bytes);
base::Task<std::optional<ProfilePicture>> profilePictureOf(base::Bytes bytes,
                                                           std::optional<CropArea> crop = {});
base::Task<std::optional<std::string>> bannerPictureOf(base::Bytes bytes, CropArea crop);
base::Task<std::optional<std::string>> pictureStandIn(base::Bytes bytes, CropArea crop, std::size_t cap,
                                                      std::vector<int> widths, double aspect,
                                                      bool round = false);
base::Task<std::optional<CutPicture>> cutPictureOf(base::Bytes bytes, CropArea crop, int width,
                                                   double aspect);

namespace picture {
// The same work, done here and now (what the worker runs).
std::optional<std::pair<int, int>> sizeOf(const base::Bytes& bytes);
std::optional<ProfilePicture> profile(const base::Bytes& bytes, const std::optional<CropArea>& crop);
std::optional<std::string> banner(const base::Bytes& bytes, const CropArea& crop);
std::optional<std::string> standIn(const base::Bytes& bytes, const CropArea& crop, std::size_t cap,
                                   const std::vector<int>& widths, double aspect, bool round);
std::optional<CutPicture> cut(const base::Bytes& bytes, const CropArea& crop, int width, double aspect);
// The area of a crop kept for an aspect (width / height), centred in the crop.
PixelRect kept(const CropArea& crop, double width, double height, double aspect);
// Whether RGBA bytes hold a pixel with alpha below 250 (with round: only inside the circle that counts).
bool seeThrough(const base::Bytes& rgba, int width = 0, int height = 0, bool round = false);
}  // namespace picture

}  // namespace me

#pragma once

#include <array>
#include <cstdint>

#include <cairo.h>

namespace engine::ui {

// Rows R, G, B, A of [r g b a offset] on straight colour in 0..255, as colour filters are usually written.
using ColorMatrix = std::array<double, 20>;

ColorMatrix identityMatrix();
// Saturation as CSS saturate(): 0 grey, 1 unchanged, above 1 more vivid.
ColorMatrix saturateMatrix(double s);

// Blurs an ARGB32 image in place with a Gaussian of the given standard deviation in pixels, one axis after
// the other, edges clamped. Small deviations use the exact kernel; from 2 on, three box blurs of the
// matching width, which stay within about 3% of it and cost the same for any deviation.
void gaussianBlur(cairo_surface_t* image, double sigmaX, double sigmaY);
void applyColorMatrix(cairo_surface_t* image, const ColorMatrix& m);
// Blur, then the matrix if any. Wide blurs lose nothing visible at a lower resolution, so from a deviation
// of 8 pixels on they run on a copy reduced by 2 (by 4 from 16), each block of pixels averaged, and are
// scaled back up.
void blurAndFilter(cairo_surface_t* image, double sigma, const ColorMatrix* matrix = nullptr);

// The same over `width` × `height` ARGB32 pixels (`stride` in pixels), left at the resolution the blur ran
// at: the image is to be painted scaled up by `reduce` (1 for a full-resolution one), which saves writing
// the scaled-up copy when it is painted only once. The caller destroys the image.
struct ReducedBlur {
  cairo_surface_t* image;
  int reduce;
};
ReducedBlur blurAndFilterReduced(const std::uint32_t* pixels, int width, int height, int stride, double sigma,
                                 const ColorMatrix* matrix = nullptr);

}  // namespace engine::ui

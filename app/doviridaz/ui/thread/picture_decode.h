#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "base/bytes.h"
#include "base/task.h"

typedef struct _cairo_surface cairo_surface_t;

namespace doviridaz {

using Surface = std::shared_ptr<cairo_surface_t>;

// Decodes picture bytes on a worker thread, scaled down to at most `widthPx` pixels wide (never up), into an
// image surface; none when the bytes are no picture.
base::Task<std::optional<Surface>> decodeAside(base::Bytes bytes, int widthPx);
// The same, here and now (tests and benchmarks).
std::optional<Surface> decodeNow(const base::Bytes& bytes, int widthPx);

// The most pixels one fitted decode holds (64 MiB at four bytes a pixel): a picture zoomed far in is
// decoded no larger than this, whatever its own size.
inline constexpr std::int64_t kMostDecodedPixels = std::int64_t{16} << 20;

// A decoded picture with the picture's own size, so that a viewer knows how far a sharper decode can go.
struct DecodedPicture {
  Surface surface;
  int width = 0, height = 0;  // the picture's own pixels, before any scaling
};

// The size a picture of `width` x `height` is decoded at to fit a box of `boxWidth` x `boxHeight` pixels
// with its proportions kept: never larger than the picture itself, nor than `kMostDecodedPixels`.
std::pair<int, int> fittedDecodeSize(int width, int height, int boxWidth, int boxHeight);

// Decodes picture bytes on a worker thread to fit a box of device pixels (see `fittedDecodeSize`); none
// when the bytes are no picture.
base::Task<std::optional<DecodedPicture>> decodeFittedAside(base::Bytes bytes, int boxWidth, int boxHeight);
// The same, here and now.
std::optional<DecodedPicture> decodeFittedNow(const base::Bytes& bytes, int boxWidth, int boxHeight);

}  // namespace doviridaz

#pragma once

#include <memory>
#include <optional>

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

}  // namespace doviridaz

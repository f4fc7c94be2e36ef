#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace net {

// A run of consecutive chunks of one file, from chunk index `first`, to be sealed by that file's
// FileSealer, which holds the file's key, nonce prefix, blob id and length.
struct SealRun {
  std::int64_t first = 0;
  base::Bytes plain;
};

// The same run as stored: sealed chunks, chunk size as recorded with the file.
struct OpenRun {
  base::Bytes key;
  base::Bytes noncePrefix;
  std::string blobId;
  std::int64_t fileLength = 0;
  std::int64_t first = 0;
  base::Bytes sealed;
  std::int64_t chunkSize = 262144;
  // How many chunks the reader asked for; 0 asks for every chunk from `first` to the file's end. Fewer
  // whole chunks than that is a truncated answer and does not open.
  std::int64_t chunks = 0;
};

// One chunk of a run: its bytes are [start, end) of the run's bytes.
struct RunChunk {
  std::size_t start = 0;
  std::size_t end = 0;
  std::int64_t index = 0;
  bool last = false;
};

// Files sealed in fixed-size chunks, each bound to its file, its position and whether it is the last, so any
// run of chunks can be sealed, fetched and opened on its own.
class FileSeal {
 public:
  static constexpr std::int64_t chunkSize = 262144;
  static constexpr std::size_t tagSize = 16;

  // Keys of a circle's files space, from the circle key in hex.
  static base::Bytes filesKey(std::string_view circleKey);
  static std::string filesRoom(std::string_view circleKey);
  static std::string filesToken(std::string_view circleKey);

  // k = ⌈n / c⌉ chunks for n > 0, one empty chunk for an empty file.
  static std::int64_t chunkCount(std::int64_t fileLength, std::int64_t chunk);
  static std::int64_t plainLength(std::int64_t index, std::int64_t fileLength, std::int64_t chunk);
  static std::int64_t sealedOffset(std::int64_t index, std::int64_t chunk);
  static std::int64_t sealedSize(std::int64_t fileLength);

  // The chunks of a run of `length` bytes from chunk `first`, in plain or sealed terms. The walk stops at the
  // file's last chunk or where the bytes end inside a chunk; `whole` tells whether it used up every byte.
  struct Walk {
    std::vector<RunChunk> chunks;
    bool whole = false;
    std::int64_t stoppedAt = 0;  // the chunk index where the bytes ran short or past the file's end
  };
  static Walk runChunks(std::size_t length, std::int64_t first, std::int64_t fileLength, std::int64_t chunk,
                        bool sealed);

  // nullopt when any chunk is damaged, reordered or foreign, when the bytes do not end on a chunk boundary,
  // and when they hold fewer chunks than the run asks for; empty bytes never open (an empty file seals to
  // one 16-byte chunk).
  static std::optional<base::Bytes> openRun(const OpenRun& run);
  static std::optional<base::Bytes> openChunk(base::ByteView key, base::ByteView noncePrefix,
                                              std::string_view blobId, std::int64_t index, bool last,
                                              base::ByteView sealedChunk);

  // The layout of chunk i, shared by FileSealer and the openers: its 12-byte nonce (the prefix, then i as
  // 4 bytes big-endian) and its associated data.
  static base::Bytes chunkNonce(base::ByteView noncePrefix, std::int64_t index);
  static base::Bytes chunkData(std::string_view blobId, std::int64_t index, bool last);
};

}  // namespace net

#include "app/net/sealing/file_seal.h"

#include <stdexcept>

#include "app/net/sealing/net_crypto.h"
#include "app/net/sealing/seal_labels.h"
#include "crypto/fast_gcm.h"

namespace net {
namespace {

constexpr std::int64_t kMaxIndex = 0xFFFFFFFF;

void putU32(base::Bytes& out, std::int64_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

std::int64_t FileSeal::chunkCount(std::int64_t fileLength, std::int64_t chunk) {
  if (fileLength <= 0) return 1;
  return (fileLength + chunk - 1) / chunk;
}

base::Bytes FileSeal::chunkNonce(base::ByteView noncePrefix, std::int64_t index) {
  base::Bytes nonce(noncePrefix.begin(), noncePrefix.end());
  putU32(nonce, index);
  return nonce;
}

base::Bytes FileSeal::chunkData(std::string_view blobId, std::int64_t index, bool last) {
  base::Bytes out = base::concat({base::bytesOf(labels::fileChunk), NetCrypto::unhex(blobId)});
  putU32(out, index);
  out.push_back(last ? 1 : 0);
  return out;
}

base::Bytes FileSeal::filesKey(std::string_view circleKey) {
  return NetCrypto::derive(NetCrypto::unhex(circleKey), labels::filesKeyPurpose);
}

std::string FileSeal::filesRoom(std::string_view circleKey) {
  base::Bytes derived = NetCrypto::derive(NetCrypto::unhex(circleKey), labels::filesRoomPurpose);
  return NetCrypto::hex(base::ByteView(derived).first(16));
}

std::string FileSeal::filesToken(std::string_view circleKey) {
  return NetCrypto::hex(NetCrypto::derive(NetCrypto::unhex(circleKey), labels::filesTokenPurpose));
}

std::int64_t FileSeal::plainLength(std::int64_t index, std::int64_t fileLength, std::int64_t chunk) {
  const std::int64_t count = chunkCount(fileLength, chunk);
  if (index == count - 1) return std::max<std::int64_t>(fileLength, 0) - chunk * (count - 1);
  return chunk;
}

std::int64_t FileSeal::sealedOffset(std::int64_t index, std::int64_t chunk) {
  return index * (chunk + tagSize);
}

std::int64_t FileSeal::sealedSize(std::int64_t fileLength) {
  return std::max<std::int64_t>(fileLength, 0) +
         static_cast<std::int64_t>(tagSize) * chunkCount(fileLength, chunkSize);
}

FileSeal::Walk FileSeal::runChunks(std::size_t length, std::int64_t first, std::int64_t fileLength,
                                   std::int64_t chunk, bool sealed) {
  Walk walk;
  walk.stoppedAt = first;
  if (chunk <= 0 || first < 0) return walk;
  const std::int64_t count = chunkCount(fileLength, chunk);
  std::size_t start = 0;
  for (std::int64_t i = first;; ++i) {
    walk.stoppedAt = i;
    // Past the file's last chunk nothing can be laid out: the run is longer than the file.
    if (i >= count || i > kMaxIndex) return walk;
    const std::size_t end =
        start + static_cast<std::size_t>(plainLength(i, fileLength, chunk)) + (sealed ? tagSize : 0);
    if (end > length) return walk;
    walk.chunks.push_back({start, end, i, i == count - 1});
    if (end == length) {
      walk.whole = true;
      return walk;
    }
    start = end;
  }
}

std::optional<base::Bytes> FileSeal::openRun(const OpenRun& run) {
  // An answer of no bytes, or of fewer whole chunks than were asked for, must not pass for a shorter file.
  if (run.sealed.empty() || run.chunks < 0) return std::nullopt;
  Walk walk = runChunks(run.sealed.size(), run.first, run.fileLength, run.chunkSize, true);
  if (!walk.whole) return std::nullopt;
  if (run.chunks == 0 ? !walk.chunks.back().last
                      : static_cast<std::int64_t>(walk.chunks.size()) != run.chunks)
    return std::nullopt;
  try {
    crypto::FastGcm gcm(run.key);
    base::Bytes out;
    out.reserve(run.sealed.size());
    for (const RunChunk& c : walk.chunks) {
      std::optional<base::Bytes> plain =
          gcm.open(chunkNonce(run.noncePrefix, c.index), chunkData(run.blobId, c.index, c.last),
                   base::ByteView(run.sealed).subspan(c.start, c.end - c.start));
      if (!plain) return std::nullopt;
      out.insert(out.end(), plain->begin(), plain->end());
    }
    return out;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<base::Bytes> FileSeal::openChunk(base::ByteView key, base::ByteView noncePrefix,
                                               std::string_view blobId, std::int64_t index, bool last,
                                               base::ByteView sealedChunk) {
  if (sealedChunk.size() <= 15 || index < 0 || index > kMaxIndex) return std::nullopt;
  try {
    crypto::FastGcm gcm(key);
    return gcm.open(chunkNonce(noncePrefix, index), chunkData(blobId, index, last), sealedChunk);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace net

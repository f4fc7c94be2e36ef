#include "app/net/sealing/file_sealer.h"

#include <algorithm>
#include <stdexcept>

#include "app/net/sealing/net_crypto.h"
#include "crypto/fast_gcm.h"

namespace net {

FileSealer::FileSealer(std::string blobId, std::int64_t fileLength)
    : blobId_(std::move(blobId)), fileLength_(fileLength) {
  if (fileLength_ < 0) throw std::invalid_argument("a file length below 0");
  NetCrypto::unhex(blobId_);
  key_ = NetCrypto::randomBytes(32);
  noncePrefix_ = NetCrypto::randomBytes(8);
}

FileSealer::~FileSealer() {
  base::wipe(key_);
}

base::Bytes FileSealer::sealRun(const SealRun& run) {
  const FileSeal::Walk walk =
      FileSeal::runChunks(run.plain.size(), run.first, fileLength_, FileSeal::chunkSize, false);
  if (!walk.whole) {
    if (walk.stoppedAt >= FileSeal::chunkCount(fileLength_, FileSeal::chunkSize) || run.first < 0)
      throw std::invalid_argument("the run goes past the file's end");
    throw std::invalid_argument("chunk " + std::to_string(walk.stoppedAt) + " is short");
  }
  crypto::FastGcm gcm(key_);
  base::Bytes out;
  out.reserve(run.plain.size() + FileSeal::tagSize * walk.chunks.size());
  for (const RunChunk& c : walk.chunks) {
    base::Bytes sealed =
        gcm.seal(FileSeal::chunkNonce(noncePrefix_, c.index), FileSeal::chunkData(blobId_, c.index, c.last),
                 base::ByteView(run.plain).subspan(c.start, c.end - c.start));
    // Under one key and nonce the tag follows from the bytes, so a different tag means different bytes:
    // that chunk must not leave, or its nonce would have sealed two contents.
    Tag tag;
    std::copy(sealed.end() - FileSeal::tagSize, sealed.end(), tag.begin());
    bool same = true;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      const auto [known, fresh] = sealed_.try_emplace(c.index, tag);
      same = fresh || base::equalInConstantTime(known->second, tag);
    }
    if (!same) {
      base::wipe(sealed);
      throw std::invalid_argument("chunk " + std::to_string(c.index) + " was sealed with other bytes");
    }
    out.insert(out.end(), sealed.begin(), sealed.end());
  }
  return out;
}

}  // namespace net

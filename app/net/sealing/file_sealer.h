#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "app/net/sealing/file_seal.h"
#include "base/bytes.h"

namespace net {

// Seals one file in chunks. It draws the file's key and nonce prefix itself, so no key and prefix ever
// seal two files, and it remembers the tag of every chunk it sealed, so no chunk index is ever sealed over
// two different contents: sealing the same bytes again (a resumed upload) gives the same chunk, other
// bytes are refused. Runs may be sealed on several threads at once. One sealer per upload; the key and
// prefix go into the file's record for its readers.
class FileSealer {
 public:
  // Throws std::invalid_argument when the blob id is not hex or the length is below 0.
  FileSealer(std::string blobId, std::int64_t fileLength);
  ~FileSealer();
  FileSealer(const FileSealer&) = delete;
  FileSealer& operator=(const FileSealer&) = delete;

  const base::Bytes& key() const { return key_; }                  // 32 bytes
  const base::Bytes& noncePrefix() const { return noncePrefix_; }  // 8 bytes
  const std::string& blobId() const { return blobId_; }
  std::int64_t fileLength() const { return fileLength_; }

  // The run's sealed chunks. Throws std::invalid_argument "chunk {i} is short" when the bytes end inside a
  // chunk, "the run goes past the file's end" when bytes are left after the file's last chunk, and "chunk
  // {i} was sealed with other bytes" when a chunk's bytes differ from what was sealed under its index.
  base::Bytes sealRun(const SealRun& run);

 private:
  using Tag = std::array<std::uint8_t, FileSeal::tagSize>;

  const std::string blobId_;
  const std::int64_t fileLength_;
  base::Bytes key_;
  base::Bytes noncePrefix_;
  std::mutex mutex_;
  std::unordered_map<std::int64_t, Tag> sealed_;
};

}  // namespace net

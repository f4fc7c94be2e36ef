#pragma once

#include <filesystem>
#include <optional>

#include "base/bytes.h"

namespace base {

// Files that hold anything of the user's are written whole or not at all, readable by the owner only:
// a fresh temp name (O_CREAT|O_EXCL|O_NOFOLLOW, 0600) is written and synced, renamed over the target,
// and the folder is synced so the rename survives a crash. Throws zelko::Failure when any step fails;
// the old file is then left as it was.
void writePrivateFile(const std::filesystem::path& path, ByteView contents);
void writePrivateFile(const std::filesystem::path& path, std::string_view contents);

// Makes the folder and any missing parents with mode 0700, and tightens an existing folder to 0700.
// Refuses a symbolic link in place of the folder itself.
void ensurePrivateFolder(const std::filesystem::path& path);

// nullopt when the file does not exist; throws zelko::Failure when it exists but cannot be read.
std::optional<Bytes> readFileBytes(const std::filesystem::path& path);

}  // namespace base

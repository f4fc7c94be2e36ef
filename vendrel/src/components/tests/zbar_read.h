#pragma once

// Reads the QR codes of a PNG back with an independent decoder (zbarimg of Debian's zbar-tools).

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace vendrel::testing {

// The bytes of the codes found, as zbarimg gives them; none when zbarimg is not installed.
inline std::optional<std::string> zbarRead(const std::string& png) {
  if (std::system("command -v zbarimg >/dev/null 2>&1") != 0) return std::nullopt;
  const std::string command = "zbarimg --quiet --raw -Sbinary '" + png + "' 2>/dev/null";
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
  if (!pipe) return std::nullopt;
  std::string read;
  std::array<char, 512> chunk;
  while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe.get()))
    read.append(chunk.data(), n);
  return read;
}

inline constexpr const char* kNoZbar =
    "zbarimg (Debian zbar-tools) is not installed: the code was not read back";

}  // namespace vendrel::testing

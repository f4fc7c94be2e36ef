#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace net {

// Where the native library may sit: the lib folder beside the running executable.
std::vector<std::string> libraryPlaces(std::string_view executablePath);

// The binding of the native library's three ML-KEM-768 functions. Opening is tried once, on first use,
// and its outcome kept; a library that is missing or lacks a function leaves the binding unavailable.
class MlKemNative {
 public:
  // The process's binding: the library beside the running executable.
  static MlKemNative& instance();

  // A binding that tries these library paths in order.
  explicit MlKemNative(std::vector<std::string> places);
  ~MlKemNative();
  MlKemNative(const MlKemNative&) = delete;
  MlKemNative& operator=(const MlKemNative&) = delete;

  bool available();

  // Each call checks every buffer's length, works on a zero-wiped copy, copies the outputs back only on an
  // answer of 0, and returns the native answer.
  std::int32_t keypair(base::ByteView seed, std::span<std::uint8_t> ek, std::span<std::uint8_t> dk);
  std::int32_t encaps(base::ByteView ek, base::ByteView m, std::span<std::uint8_t> ct,
                      std::span<std::uint8_t> ss);
  std::int32_t decaps(base::ByteView dk, base::ByteView ct, std::span<std::uint8_t> ss);

 private:
  using KeyPairFunction = std::int32_t (*)(const std::uint8_t*, std::uint8_t*, std::uint8_t*);
  using EncapsFunction = std::int32_t (*)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*,
                                          std::uint8_t*);
  using DecapsFunction = std::int32_t (*)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*);

  void open();
  void requireBound();

  std::vector<std::string> places_;
  std::once_flag opened_;
  void* library_ = nullptr;
  KeyPairFunction keypair_ = nullptr;
  EncapsFunction encaps_ = nullptr;
  DecapsFunction decaps_ = nullptr;
};

}  // namespace net

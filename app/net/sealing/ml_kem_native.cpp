#include "app/net/sealing/ml_kem_native.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "base/failure.h"
#include "crypto/ml_kem768_core.h"

namespace net {
namespace {

namespace mk = crypto::mlkem768;

std::string executablePath() {
  std::array<char, 4096> buffer{};
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
}

void checkLength(std::size_t expected, std::size_t actual) {
  if (expected != actual) {
    throw zelko::Failure("ML-KEM-768 hands the core " + std::to_string(expected) + " bytes here, not " +
                         std::to_string(actual));
  }
}

// One block for a call's inputs and outputs, zeroed whenever the call ends, also by an exception.
template <std::size_t N>
struct WipedBlock {
  std::array<std::uint8_t, N> bytes{};
  ~WipedBlock() { mk::wipe(bytes.data(), bytes.size()); }
  std::uint8_t* at(std::size_t offset) { return bytes.data() + offset; }
};

}  // namespace

std::vector<std::string> libraryPlaces(std::string_view executable) {
  const auto cut = executable.find_last_of("/\\");
  const std::string folder =
      cut == std::string_view::npos ? std::string() : std::string(executable.substr(0, cut));
  return {folder + "/lib/libzelko_p2p.so"};
}

MlKemNative& MlKemNative::instance() {
  static MlKemNative binding(libraryPlaces(executablePath()));
  return binding;
}

MlKemNative::MlKemNative(std::vector<std::string> places) : places_(std::move(places)) {}

MlKemNative::~MlKemNative() {
  if (library_ != nullptr) dlclose(library_);
}

bool MlKemNative::available() {
  std::call_once(opened_, [this] { open(); });
  return library_ != nullptr;
}

void MlKemNative::open() {
  for (const auto& place : places_) {
    void* library = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) continue;
    auto* keypair = reinterpret_cast<KeyPairFunction>(dlsym(library, "zelko_mlkem768_keypair"));
    auto* encaps = reinterpret_cast<EncapsFunction>(dlsym(library, "zelko_mlkem768_encaps"));
    auto* decaps = reinterpret_cast<DecapsFunction>(dlsym(library, "zelko_mlkem768_decaps"));
    if (keypair == nullptr || encaps == nullptr || decaps == nullptr) {
      dlclose(library);
      continue;
    }
    library_ = library;
    keypair_ = keypair;
    encaps_ = encaps;
    decaps_ = decaps;
    return;
  }
}

void MlKemNative::requireBound() {
  if (!available())
    throw zelko::Failure("the core's ML-KEM is not in this build: ask MlKemNative.available first");
}

std::int32_t MlKemNative::keypair(base::ByteView seed, std::span<std::uint8_t> ek,
                                  std::span<std::uint8_t> dk) {
  checkLength(mk::kSeedBytes, seed.size());
  checkLength(mk::kEkBytes, ek.size());
  checkLength(mk::kDkBytes, dk.size());
  requireBound();
  WipedBlock<mk::kSeedBytes + mk::kEkBytes + mk::kDkBytes> block;
  std::memcpy(block.at(0), seed.data(), mk::kSeedBytes);
  const std::int32_t answer = keypair_(block.at(0), block.at(64), block.at(1248));
  if (answer == 0) {
    std::memcpy(ek.data(), block.at(64), mk::kEkBytes);
    std::memcpy(dk.data(), block.at(1248), mk::kDkBytes);
  }
  return answer;
}

std::int32_t MlKemNative::encaps(base::ByteView ek, base::ByteView m, std::span<std::uint8_t> ct,
                                 std::span<std::uint8_t> ss) {
  checkLength(mk::kEkBytes, ek.size());
  checkLength(mk::kMessageBytes, m.size());
  checkLength(mk::kCiphertextBytes, ct.size());
  checkLength(mk::kSecretBytes, ss.size());
  requireBound();
  WipedBlock<mk::kEkBytes + mk::kMessageBytes + mk::kCiphertextBytes + mk::kSecretBytes> block;
  std::memcpy(block.at(0), ek.data(), mk::kEkBytes);
  std::memcpy(block.at(1184), m.data(), mk::kMessageBytes);
  const std::int32_t answer = encaps_(block.at(0), block.at(1184), block.at(1216), block.at(2304));
  if (answer == 0) {
    std::memcpy(ct.data(), block.at(1216), mk::kCiphertextBytes);
    std::memcpy(ss.data(), block.at(2304), mk::kSecretBytes);
  }
  return answer;
}

std::int32_t MlKemNative::decaps(base::ByteView dk, base::ByteView ct, std::span<std::uint8_t> ss) {
  checkLength(mk::kDkBytes, dk.size());
  checkLength(mk::kCiphertextBytes, ct.size());
  checkLength(mk::kSecretBytes, ss.size());
  requireBound();
  WipedBlock<mk::kDkBytes + mk::kCiphertextBytes + mk::kSecretBytes> block;
  std::memcpy(block.at(0), dk.data(), mk::kDkBytes);
  std::memcpy(block.at(2400), ct.data(), mk::kCiphertextBytes);
  const std::int32_t answer = decaps_(block.at(0), block.at(2400), block.at(3488));
  if (answer == 0) std::memcpy(ss.data(), block.at(3488), mk::kSecretBytes);
  return answer;
}

}  // namespace net

#pragma once

#include <memory>
#include <stdexcept>

#include "base/bytes.h"

namespace crypto {

// SHA-256 of the bytes, 32 bytes.
base::Bytes sha256(base::ByteView bytes);

// Raised when a finished hash is used again.
class HashClosed : public std::logic_error {
 public:
  HashClosed() : std::logic_error("closed") {}
};

// A hash fed in parts, for content that arrives in pieces.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;

  void add(base::ByteView bytes);
  // Finishes and gives the 32-byte digest; the hash takes nothing more afterwards.
  base::Bytes close();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace crypto

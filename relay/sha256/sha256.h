#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "base/bytes.h"

namespace relay {

// Names keys, rooms and accounts; also checks stored content.
base::Bytes sha256(base::ByteView bytes);

// Lower-case hex, two digits per byte.
std::string hexOf(base::ByteView bytes);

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

}  // namespace relay

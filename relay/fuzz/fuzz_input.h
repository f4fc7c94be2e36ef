#pragma once

// Reads a fuzz input as a little program: bytes, numbers and pieces taken from the front until none is left.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/bytes.h"

namespace relay::fuzzing {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t twoBytes() { return static_cast<std::uint16_t>(byte() << 8 | byte()); }
  // A piece whose length comes first (two bytes), cut to what is left.
  base::Bytes piece() {
    const std::size_t length = std::min<std::size_t>(twoBytes(), size_ - std::min(at_, size_));
    base::Bytes out(data_ + at_, data_ + at_ + length);
    at_ += length;
    return out;
  }
  std::string text() {
    const base::Bytes bytes = piece();
    return std::string(bytes.begin(), bytes.end());
  }
  // Everything not read yet.
  base::Bytes rest() {
    base::Bytes out(data_ + std::min(at_, size_), data_ + size_);
    at_ = size_;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace relay::fuzzing

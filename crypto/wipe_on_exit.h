#pragma once

#include "base/bytes.h"

namespace crypto {

// Wipes a buffer that holds a secret when the scope it guards is left, by return or by exception, unless
// keep() handed the bytes on (to the caller, as a return value). Declare it right after the buffer, so it
// goes first.
template <typename Buffer>
class WipeOnExit {
 public:
  explicit WipeOnExit(Buffer& buffer) : buffer_(&buffer) {}
  ~WipeOnExit() {
    if (buffer_ != nullptr) base::wipe(buffer_->data(), buffer_->size());
  }
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;

  void keep() { buffer_ = nullptr; }

 private:
  Buffer* buffer_;
};

}  // namespace crypto

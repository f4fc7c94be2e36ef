#pragma once

#include "base/bytes.h"

namespace net::testing {

// Counts the heap blocks freed through operator delete, while it watches, whose bytes still hold the
// pattern: a secret that should have been wiped before its memory went back. The net tests' own operator
// new and delete (freed_memory.cpp) feed it; one watch at a time.
class FreedMemoryWatch {
 public:
  // Watches from here on; the pattern is 16 to 128 bytes.
  explicit FreedMemoryWatch(base::ByteView pattern);
  ~FreedMemoryWatch();
  FreedMemoryWatch(const FreedMemoryWatch&) = delete;
  FreedMemoryWatch& operator=(const FreedMemoryWatch&) = delete;

  // Stops watching and gives the number of blocks that held the pattern.
  int stop();
};

}  // namespace net::testing

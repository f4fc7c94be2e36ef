#include "app/net/sealing/tests/freed_memory.h"

#include <malloc.h>
#include <string.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace net::testing {
namespace {

std::atomic<bool> watching{false};
std::atomic<int> hits{0};
unsigned char pattern[128];
std::size_t patternSize = 0;

void look(void* block) {
  if (block == nullptr || !watching.load(std::memory_order_acquire)) return;
  if (memmem(block, malloc_usable_size(block), pattern, patternSize) != nullptr) hits.fetch_add(1);
}

}  // namespace

FreedMemoryWatch::FreedMemoryWatch(base::ByteView bytes) {
  if (bytes.size() < 16 || bytes.size() > sizeof pattern)
    throw std::invalid_argument("a 16- to 128-byte pattern");
  memcpy(pattern, bytes.data(), bytes.size());
  patternSize = bytes.size();
  hits.store(0);
  watching.store(true, std::memory_order_release);
}

FreedMemoryWatch::~FreedMemoryWatch() {
  stop();
}

int FreedMemoryWatch::stop() {
  watching.store(false, std::memory_order_release);
  return hits.load();
}

}  // namespace net::testing

// The test program's allocation functions: plain malloc and free, with a look at each block on its way back.
void* operator new(std::size_t size) {
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
  net::testing::look(block);
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
  net::testing::look(block);
  std::free(block);
}

// The standard library asks for some blocks (a stable sort's buffer) without exceptions and gives them back
// through the operator delete above, so they must come from the same malloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}

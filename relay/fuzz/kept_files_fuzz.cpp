// The files a relay reads back at its start: held-store segments and kept-log files, as torn, stale or
// tampered with as the input makes them. Readers must stop at what does not check out, never crash, and never
// report more than the file holds.
#include <cstdlib>
#include <string_view>

#include "relay/held_store/held_store.h"
#include "relay/kept_log/kept_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const base::ByteView bytes(data, size);
  std::size_t covered = 0;
  const std::size_t stopped = relay::HeldStore::replay(
      bytes, [&](std::uint64_t, std::optional<relay::StoredHeld> item, std::size_t length) {
        covered += length;
        if (item && item->frame.size() > relay::HeldStore::kLargestFrame) std::abort();
      });
  if (stopped > size || covered > size) std::abort();

  relay::KeptLog::Entries entries;
  relay::KeptLog::replay(std::string_view(reinterpret_cast<const char*>(data), size), entries);
  return 0;
}

// Message texts come from peers: the markup reader must take any UTF-16 (lone surrogates too) and any ranges
// and still cover the text with runs.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/doviridaz/message/message_format.h"
#include "app/doviridaz/message/message_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks how many ranges the tail's bytes make; the rest is text in UTF-16 units.
  if (size == 0) {
    return 0;
  }
  const std::size_t rangeBytes = std::min<std::size_t>((data[0] % 8) * 2, size - 1);
  std::u16string text;
  for (std::size_t i = 1 + rangeBytes; i + 1 < size; i += 2) {
    text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  std::vector<doviridaz::TextRange> keep;
  for (std::size_t i = 1; i + 1 < 1 + rangeBytes; i += 2) {
    keep.push_back({static_cast<int>(data[i]) - 8, static_cast<int>(data[i]) + data[i + 1] % 16});
  }
  std::vector<doviridaz::TextRange> links;
  for (const auto& link : doviridaz::MessageLink::find(text)) {
    links.push_back({link.start, link.end});
  }
  const auto format = doviridaz::MessageFormat::parse(text, keep, links);
  int at = 0;
  for (const auto& run : format.runs) {
    if (run.start != at || run.end <= run.start || run.link >= static_cast<int>(links.size()) ||
        run.spoiler >= format.spoilers) {
      std::abort();
    }
    at = run.end;
  }
  if (at != static_cast<int>(text.size())) {
    std::abort();
  }
  doviridaz::MessageFormat::plain(text);
  return 0;
}

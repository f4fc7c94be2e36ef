// SVG path data also comes from plugins: the reader gives a path or a PathFormatError, nothing else, and
// never hangs on long or odd texts.
#include <string_view>

#include "vendrel/src/logic/svg_path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    (void)vendrel::parseSvgPath(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const vendrel::PathFormatError&) {
  }
  return 0;
}

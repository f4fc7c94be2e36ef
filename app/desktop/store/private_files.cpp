#include "app/desktop/store/private_files.h"

#include "base/private_file.h"

namespace desktop {

void PrivateFiles::writeSync(const std::filesystem::path& file, std::string_view text) {
  base::writePrivateFile(file, text);
}

}  // namespace desktop

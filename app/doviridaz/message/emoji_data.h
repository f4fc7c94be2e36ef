#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "app/doviridaz/message/emoji_entry.h"

namespace doviridaz {

// The emoji table from the app's "assets/emoji/emoji.tsv", in file order.
struct EmojiData {
  std::vector<EmojiEntry> entries;

  // Lines that do not fit are skipped; never fails.
  static EmojiData parse(std::string_view text);
  // The shared table, read once from `assetFolder`/assets/emoji/emoji.tsv. A failed read throws Failure and
  // is not retried: later calls fail the same way.
  static std::shared_ptr<const EmojiData> load(const std::filesystem::path& assetFolder);

  // At most 80 entries, best first; empty for an empty query.
  std::vector<EmojiEntry> search(std::u16string_view query) const;
};

}  // namespace doviridaz

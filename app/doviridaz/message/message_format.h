#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/doviridaz/message/format_run.h"
#include "app/doviridaz/message/text_range.h"

namespace doviridaz {

// A message text's light markup as runs covering the text; the text itself keeps its markup characters, so
// positions of mentions and links found in the raw text stay valid. Texts are UTF-16.
struct MessageFormat {
  std::vector<FormatRun> runs;
  int spoilers = 0;

  // `keep` ranges (mentions) and `links` ranges (bare web links, the only targets a masked link may name) are
  // taken whole, without markup read inside them. Never fails; ranges outside the text are clamped.
  static MessageFormat parse(std::u16string_view text, const std::vector<TextRange>& keep = {},
                             const std::vector<TextRange>& links = {});
  // The text without its markup, for previews and notices; spoilers show as at most 8 "▒".
  static std::u16string plain(std::u16string_view text);
  // A list item run's (mark, indent): "-" and "*" become "•"; indent 0..3 from the leading spaces.
  static std::pair<std::u16string, int> itemMark(std::u16string_view itemText);

  bool isPlain() const;
  bool hasItems() const;
};

}  // namespace doviridaz

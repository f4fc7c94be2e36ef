#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "app/doviridaz/message/text_range.h"

struct pcre2_real_code_16;

namespace doviridaz {

// A PCRE2 pattern over UTF-16 text with Unicode classes. Invalid UTF-16 (lone surrogates from a peer) is
// matched, never refused. Built once; matching from several threads is safe.
class TextPattern {
 public:
  struct Options {
    bool caseless = false;
    bool dotAll = false;  // "." also matches line breaks
  };
  explicit TextPattern(std::u16string_view pattern, bool caseless = false);
  TextPattern(std::u16string_view pattern, Options options);
  ~TextPattern();
  TextPattern(const TextPattern&) = delete;
  TextPattern& operator=(const TextPattern&) = delete;

  // The first match at or after `from`.
  std::optional<TextRange> search(std::u16string_view text, int from = 0) const;
  // A match that starts exactly at `at`.
  std::optional<TextRange> matchAt(std::u16string_view text, int at) const;
  // The whole match and each group ({-1, -1} for a group that took no part) of the first match, or empty.
  std::vector<TextRange> groups(std::u16string_view text) const;

 private:
  std::vector<TextRange> match(std::u16string_view text, int from, bool anchored) const;

  pcre2_real_code_16* code_ = nullptr;
};

}  // namespace doviridaz

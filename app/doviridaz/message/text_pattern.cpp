#define PCRE2_CODE_UNIT_WIDTH 16
#include "app/doviridaz/message/text_pattern.h"

#include <pcre2.h>

#include <memory>
#include <string>

#include "base/failure.h"

namespace doviridaz {

TextPattern::TextPattern(std::u16string_view pattern, bool caseless)
    : TextPattern(pattern, Options{caseless, false}) {}

TextPattern::TextPattern(std::u16string_view pattern, Options wanted) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  if (wanted.caseless) {
    options |= PCRE2_CASELESS;
  }
  if (wanted.dotAll) {
    options |= PCRE2_DOTALL;
  }
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error,
                        &offset, nullptr);
  if (code_ == nullptr) {
    // Only our own constant patterns come here, so a failure is a programming error.
    throw zelko::Failure("A text pattern does not compile (error " + std::to_string(error) + ").");
  }
  pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
}

TextPattern::~TextPattern() {
  pcre2_code_free(code_);
}

std::optional<TextRange> TextPattern::search(std::u16string_view text, int from) const {
  auto found = match(text, from, false);
  return found.empty() ? std::nullopt : std::optional(found[0]);
}

std::optional<TextRange> TextPattern::matchAt(std::u16string_view text, int at) const {
  auto found = match(text, at, true);
  return found.empty() ? std::nullopt : std::optional(found[0]);
}

std::vector<TextRange> TextPattern::groups(std::u16string_view text) const {
  return match(text, 0, false);
}

std::vector<TextRange> TextPattern::match(std::u16string_view text, int from, bool anchored) const {
  if (from < 0 || static_cast<std::size_t>(from) > text.size()) {
    return {};
  }
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create_from_pattern(code_, nullptr), &pcre2_match_data_free);
  // An empty view may have no storage; PCRE2 wants a pointer all the same.
  static const char16_t empty = 0;
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.empty() ? &empty : text.data());
  const int found = pcre2_match(code_, subject, text.size(), static_cast<PCRE2_SIZE>(from),
                                anchored ? PCRE2_ANCHORED : 0, data.get(), nullptr);
  if (found < 0) {
    return {};
  }
  const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data.get());
  const uint32_t pairs = pcre2_get_ovector_count(data.get());
  std::vector<TextRange> ranges;
  for (uint32_t i = 0; i < pairs; ++i) {
    if (vector[2 * i] == PCRE2_UNSET) {
      ranges.push_back({-1, -1});
    } else {
      ranges.push_back({static_cast<int>(vector[2 * i]), static_cast<int>(vector[2 * i + 1])});
    }
  }
  return ranges;
}

}  // namespace doviridaz

#include "app/doviridaz/message/corrections.h"

#include <unicode/uchar.h>

#include "app/doviridaz/message/utf16.h"

namespace doviridaz {
namespace {

constexpr std::string_view kCorrection = "Correction: ";
constexpr std::size_t kQuoteLength = 80;

bool isWhite(char16_t c) {
  return u_isUWhiteSpace(c) != 0;
}

std::u16string_view trim(std::u16string_view text) {
  while (!text.empty() && isWhite(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isWhite(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

std::string trimmed(std::string_view text) {
  return toUtf8(trim(toUtf16(text)));
}

}  // namespace

std::string correctionText(std::string_view text) {
  return std::string(kCorrection) + std::string(text);
}

EditFold foldCorrections(const std::vector<core::Message>& messages) {
  EditFold fold;
  std::set<std::size_t> folded;
  std::set<std::size_t> matched;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const auto& correction = messages[i];
    if (!correction.outgoing || !correction.body.starts_with(kCorrection)) {
      continue;
    }
    const auto corrected = trimmed(std::string_view(correction.body).substr(kCorrection.size()));
    for (std::size_t j = i + 1; j < messages.size(); ++j) {
      const auto& earlier = messages[j];
      if (earlier.outgoing && earlier.edited && !matched.contains(j) && trimmed(earlier.body) == corrected) {
        matched.insert(j);
        folded.insert(i);
        fold.corrected.insert(earlier.key());
        break;
      }
    }
  }
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (!folded.contains(i)) {
      fold.messages.push_back(messages[i]);
    }
  }
  return fold;
}

std::optional<std::pair<std::string, std::string>> dmReplyOf(std::string_view text) {
  if (!text.starts_with("> ")) {
    return std::nullopt;
  }
  const auto feed = text.find('\n');
  if (feed == std::string_view::npos) {
    return std::nullopt;
  }
  auto quote = trimmed(text.substr(2, feed - 2));
  auto reply = trimmed(text.substr(feed + 1));
  if (quote.empty() || reply.empty()) {
    return std::nullopt;
  }
  return std::make_pair(std::move(quote), std::move(reply));
}

std::string dmReplyShown(std::string_view text) {
  if (auto reply = dmReplyOf(text)) {
    return std::move(reply->second);
  }
  return std::string(text);
}

std::string dmReplyQuote(const core::Message& target) {
  const auto shown = toUtf16(dmReplyShown(target.body));
  auto text = trim(shown);
  const auto line = trim(text.substr(0, text.find(u'\n')));
  if (line.empty()) {
    return "A picture or a file";
  }
  if (line.size() <= kQuoteLength) {
    return toUtf8(line);
  }
  return toUtf8(line.substr(0, kQuoteLength - 1)) + "\u2026";
}

std::string dmReplyBody(const core::Message& target, std::string_view reply) {
  return "> " + dmReplyQuote(target) + "\n" + std::string(reply);
}

}  // namespace doviridaz

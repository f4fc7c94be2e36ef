#include "app/doviridaz/typing/typing_out.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "app/doviridaz/message/utf16.h"

namespace doviridaz {
namespace {

constexpr base::Millis kRepeat{3000};

bool blank(std::string_view draft) {
  const auto text = toUtf16(draft);
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return u_isUWhiteSpace(c) != 0; });
}

}  // namespace

void TypingOut::changed(std::string_view draft) {
  if (!blank(draft)) {
    const auto now = clock_->now();
    if (reported_ && lastSent_ && now - *lastSent_ < kRepeat) {
      return;
    }
    reported_ = true;
    lastSent_ = now;
    send_(true);
    return;
  }
  if (reported_) {
    reported_ = false;
    lastSent_.reset();
    send_(false);
  }
}

void TypingOut::dispose() {
  if (reported_) {
    send_(false);
  }
  reported_ = false;
}

}  // namespace doviridaz

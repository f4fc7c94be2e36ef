#include "app/doviridaz/message/mention_person.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <tuple>

namespace doviridaz {
namespace {

constexpr std::size_t kLongestName = 80;
constexpr std::size_t kOffered = 8;

bool isWhite(char16_t c) {
  return u_isUWhiteSpace(c) != 0;
}

std::u16string_view trimEnd(std::u16string_view text) {
  while (!text.empty() && isWhite(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

std::u16string lower(std::u16string_view text) {
  icu::UnicodeString folded(false, text.data(), static_cast<int32_t>(text.size()));
  folded.toLower(icu::Locale::getRoot());
  return std::u16string(folded.getBuffer(), static_cast<std::size_t>(folded.length()));
}

bool startsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::u16string MentionPerson::written(std::u16string_view name) {
  std::u16string out;
  bool gap = false;
  for (const char16_t c : name) {
    if (isWhite(c)) {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) {
      out += u' ';
    }
    gap = false;
    out += c;
  }
  if (out.size() > kLongestName) {
    const bool splitsPair = out[kLongestName - 1] >= 0xD800 && out[kLongestName - 1] <= 0xDBFF &&
                            out[kLongestName] >= 0xDC00 && out[kLongestName] <= 0xDFFF;
    out.resize(splitsPair ? kLongestName - 1 : kLongestName);
    out = std::u16string(trimEnd(out));
  }
  return out;
}

std::vector<MentionPerson> matchMentions(std::u16string_view query,
                                         const std::vector<MentionPerson>& people) {
  const auto wanted = lower(query);
  struct Offer {
    int tier;
    std::u16string name;
    const MentionPerson* person;
  };
  std::vector<Offer> offers;
  for (const auto& person : people) {
    if (person.name.empty()) {
      continue;
    }
    auto name = lower(person.name);
    const auto handle = person.handle ? lower(*person.handle) : std::u16string();
    int tier = -1;
    if (wanted.empty() || startsWith(name, wanted)) {
      tier = 0;
    } else {
      bool laterWord = false;
      std::size_t from = name.find(u' ');
      while (from != std::u16string::npos && !laterWord) {
        laterWord = startsWith(std::u16string_view(name).substr(from + 1), wanted);
        from = name.find(u' ', from + 1);
      }
      if (startsWith(handle, wanted) || laterWord) {
        tier = 1;
      } else if (wanted.size() >= 2 &&
                 (name.find(wanted) != std::u16string::npos || handle.find(wanted) != std::u16string::npos)) {
        tier = 2;
      }
    }
    if (tier >= 0) {
      offers.push_back(Offer{tier, std::move(name), &person});
    }
  }
  std::stable_sort(offers.begin(), offers.end(), [](const Offer& a, const Offer& b) {
    return std::make_tuple(a.tier, !a.person->present, -static_cast<long long>(a.person->rank),
                           std::cref(a.name), std::cref(a.person->id)) <
           std::make_tuple(b.tier, !b.person->present, -static_cast<long long>(b.person->rank),
                           std::cref(b.name), std::cref(b.person->id));
  });
  std::vector<MentionPerson> offered;
  for (std::size_t i = 0; i < offers.size() && i < kOffered; ++i) {
    offered.push_back(*offers[i].person);
  }
  return offered;
}

}  // namespace doviridaz

#include "app/people/tirls/tirls_words.h"

#include <glib.h>

#include <cstdlib>

namespace me {

std::function<std::optional<std::string>(const std::string& id)>& specialBadgeTitle() {
  static std::function<std::optional<std::string>(const std::string&)> known = [](const std::string&) {
    return std::optional<std::string>();
  };
  return known;
}

namespace {

std::optional<std::string> badgeTitleOf(const TirlsGift& gift) {
  if (!gift.badge || !specialBadgeTitle()) return std::nullopt;
  return specialBadgeTitle()(*gift.badge);
}

}  // namespace

std::string giftWords(const TirlsGift& gift) {
  if (const auto title = badgeTitleOf(gift)) return "You were given the " + *title + " badge";
  const std::string why = gift.why.empty() ? std::string() : ": " + gift.why;
  if (gift.n < 1) return tirlsCount(std::llabs(gift.n)) + " tessarin was taken back" + why;
  return "You got " + tirlsCount(gift.n) + " tessarin" + why;
}

std::string giftLine(const TirlsGift& gift) {
  if (const auto title = badgeTitleOf(gift)) return "The " + *title + " badge";
  std::string out = (gift.n < 0 ? "\u2212" : "") + tirlsCount(std::llabs(gift.n)) + " tessarin";
  if (gift.n < 0) out += " taken back";
  if (!gift.why.empty()) out += " · " + gift.why;
  return out;
}

std::string giftsTitle(const std::vector<TirlsGift>& gifts) {
  std::int64_t total = 0;
  for (const auto& g : gifts)
    if (g.n >= 1) total += g.n;
  if (total > 0) return "You got " + tirlsCount(total) + " tessarin";
  if (gifts.size() == 1) return giftWords(gifts.front());
  return "Tessarin and badges";
}

std::optional<std::string> tirlsRelayWords(const std::string& hubAddress, const std::string& homeHub) {
  if (hubAddress == homeHub) return std::nullopt;
  std::string host = "the relay you chose";
  if (GUri* uri = g_uri_parse(hubAddress.c_str(), G_URI_FLAGS_NONE, nullptr)) {
    if (g_uri_get_host(uri) && *g_uri_get_host(uri)) host = g_uri_get_host(uri);
    g_uri_unref(uri);
  }
  return "Each relay counts tessarin apart. This is your count on " + host +
         ", and tessarin goes only between people on it. The ones you were given on Corvel's relay are still "
         "yours "
         "there, and show again when you go back to it. Bug bounties are given on Corvel's relay.";
}

unsigned tessarinGold(bool dark) {
  return dark ? 0xFFD978u : 0xD69A1Eu;
}

std::pair<std::optional<std::string>, std::string> tirlsCardWords(const TirlsCard& card, TirlsCardState state,
                                                                  bool mine, const std::string& name,
                                                                  bool repeated) {
  const std::string w = tirlsWords(card.n);
  if (repeated)
    return {"The same " + w + " as the card above. Nothing more was sent.", "Tessarin card, repeated"};
  switch (state) {
    case TirlsCardState::unknown:
      return {"Not confirmed yet. Checking with the relay.", w + (mine ? " to " : " from ") + name};
    case TirlsCardState::refused:
      return {mine ? "This says you sent " + w + ", but the relay has no record of it."
                   : "This says " + name + " sent you " + w + ", but the relay has no record of it.",
              "Not confirmed"};
    case TirlsCardState::confirmed:
      break;
  }
  std::optional<std::string> detail =
      card.note.empty() ? std::nullopt : std::optional<std::string>(card.note);
  return {detail, mine ? "You sent " + name + " " + w : name + " sent you " + w};
}

}  // namespace me

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/people/me/locked_tirls.h"
#include "app/people/tirls/tirls_card.h"
#include "app/people/tirls/tirls_receipts.h"

namespace me {

// The title of a special badge the app knows, or none. The special badges are kept by the profile
// screens; until they give their catalogue no badge is known.
std::function<std::optional<std::string>(const std::string& id)>& specialBadgeTitle();

// One sentence announcing a gift, and its line in the gifts sheet.
std::string giftWords(const TirlsGift& gift);
std::string giftLine(const TirlsGift& gift);
// The title of the gifts sheet.
std::string giftsTitle(const std::vector<TirlsGift>& gifts);
// The credit sheet's note on the relay in use, or none on the built-in one.
std::optional<std::string> tirlsRelayWords(const std::string& hubAddress, const std::string& homeHub);
// The credit's gold: #FFD978 on a dark theme, #D69A1E otherwise (0xRRGGBB).
unsigned tessarinGold(bool dark);

// The two texts of a credit card in a chat: the detail (or none) and the title.
std::pair<std::optional<std::string>, std::string> tirlsCardWords(const TirlsCard& card, TirlsCardState state,
                                                                  bool mine, const std::string& name,
                                                                  bool repeated);

}  // namespace me

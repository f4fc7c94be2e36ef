// What the user wears, the options chosen for levelled pieces, and buying in the shop.

#include "app/core/words/words.h"
#include "app/people/me/me.h"

namespace me {

Cosmetics Me::cosmetics() const {
  const auto json = base::parseJson(choice("me_cosmetics"));
  if (!json) return {};
  return Cosmetics::fromJson(*json).value_or(Cosmetics{});
}

void Me::setCosmetics(const Cosmetics& cosmetics) {
  const std::string text = cosmetics.isEmpty() ? std::string() : cosmetics.toJson().dump();
  const bool changed = text != choice("me_cosmetics");
  set("me_cosmetics", text);
  if (changed) _changedHere("words");
  notify();
}

std::vector<std::string> Me::choicesFor(const Cosmetic& piece) const {
  std::vector<std::string> stored;
  const std::string text = choice("me_choice_" + piece.id);
  std::size_t from = 0;
  while (!text.empty() && from <= text.size()) {
    const std::size_t comma = std::min(text.find(',', from), text.size());
    stored.push_back(text.substr(from, comma - from));
    from = comma + 1;
  }
  std::vector<std::string> out;
  for (std::size_t i = 0; i < piece.choices.size(); ++i) {
    const auto& options = piece.choices[i].options;
    const bool known = i < stored.size() && std::any_of(options.begin(), options.end(),
                                                        [&](const auto& o) { return o.first == stored[i]; });
    out.push_back(known ? stored[i] : options.front().first);
  }
  return out;
}

void Me::setChoicesFor(const Cosmetic& piece, const std::vector<std::string>& options) {
  std::string text;
  for (const auto& o : options)
    text += (text.empty() ? "" : ",") + o;
  const bool changed = text != choice("me_choice_" + piece.id);
  set("me_choice_" + piece.id, text);
  if (changed) _changedHere("words");
  notify();
}

std::string Me::wornIdOf(const Cosmetic& piece) const {
  if (piece.levels.empty() && piece.choices.empty()) return piece.id;
  const int level = piece.levelIn(held());
  return piece.wornId(level == 0 ? 1 : level, choicesFor(piece));
}

base::Task<void> Me::buy(std::string item) {
  co_await base::boundTo(*lifetime_);
  base::Json request{{"dir", "shop-buy"}, {"item", item}};
  base::Task<base::Json> asking = _ask(request, "shop-buy", std::string("shop-buy:"));
  const base::Json reply = co_await asking;
  const base::Json n = reply.contains("n") ? reply["n"] : base::Json();
  if (base::readTrue(reply, "ok")) {
    base::Json fields{{"n", n}};
    if (reply.contains("owned")) fields["owned"] = reply["owned"];
    _takeTirls(fields);
    co_return;
  }
  _takeTirls(base::Json{{"n", n}});
  const std::string err = base::readString(reply, "err");
  if (err == "not_enough")
    throw MeError(core::Words::instance().say("You don't have enough Tessarin for that yet."));
  if (err == "item") throw MeError(core::Words::instance().say("That isn't sold in the shop."));
  if (err == "needs") throw MeError(core::Words::instance().say("Level it up one level at a time."));
  throw MeError(core::Words::instance().say("The shop couldn't sell that just now."));
}

}  // namespace me

#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/looks/choices.h"
#include "app/looks/look.h"
#include "app/looks/rgb.h"
#include "vendrel/src/tokens/token_sheet.h"

namespace looks {

// The attributes of the app's root theme scope; platform is "mobile" or "desktop".
vendrel::Attrs zelkoAttrs(const Choices& state, const std::string& platform);

using AccentPair = std::optional<std::pair<Rgb, Rgb>>;
// (dark, light): each the accent and the colour of words on it, or none where it would not stand out.
std::pair<AccentPair, AccentPair> accentPair(const std::string& bubble, Rgb darkPage, Rgb lightPage);
std::optional<std::string> accentCss(const std::string& bubble, Rgb darkPage, Rgb lightPage);

// The sheet the whole app is drawn with: the base sheets, the user-made look, the accent of the bubble
// colour and the checked custom CSS. Asked on every root build, it parses and checks only when its inputs
// change.
class AccentSheets {
 public:
  // Rules other areas add to every sheet the app draws with (the settings screen's hues).
  using Styles = std::function<void(vendrel::TokenSheet&)>;

  AccentSheets(std::vector<std::string> texts, Styles styles = {});
  // The app's three sheets, built into the program.
  static std::unique_ptr<AccentSheets> load(Styles styles = {});
  static std::vector<std::string> builtInTexts();

  std::shared_ptr<const vendrel::TokenSheet> of(const Choices& state);
  // The look's page colour as (dark, light).
  std::pair<Rgb, Rgb> pagesOf(Look look);
  const std::shared_ptr<const vendrel::TokenSheet>& base() const { return base_; }

 private:
  std::shared_ptr<const vendrel::TokenSheet> under(const Choices& state);

  std::vector<std::string> texts_;
  Styles styles_;
  std::shared_ptr<const vendrel::TokenSheet> base_;
  std::optional<std::string> extraText_;
  std::shared_ptr<const vendrel::TokenSheet> extra_;
  std::map<int, std::pair<Rgb, Rgb>> pages_;
  std::optional<std::string> checkKey_;
  std::shared_ptr<const vendrel::TokenSheet> checked_;
};

}  // namespace looks

#include "vendrel/src/components/vendrel_root_scope.h"

#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace vendrel {

std::shared_ptr<const Tokens> rootTokensAt(ui::BuildContext& context) {
  std::shared_ptr<const Tokens> tokens = VendrelTheme::maybeOf(context);
  while (tokens && tokens->parent())
    tokens = tokens->parent();
  return tokens;
}

ui::Child VendrelRootScope::build(ui::BuildContext& context) const {
  std::shared_ptr<const Tokens> tokens = rootTokensAt(context);
  auto fn = builder;
  ui::Child inner = std::make_shared<BuildHere>([fn](ui::BuildContext& here) { return fn(here); });
  return tokens ? std::make_shared<TokensScope>(tokens, inner) : inner;
}

}  // namespace vendrel

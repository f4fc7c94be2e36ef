#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/ui/component.h"

namespace core {

// The standard scaffold of a full page: the window's top inset, a title bar (back arrow, title, trailing
// actions), an optional rule, the body and an optional footer that rises with the on-screen keyboard.
// The dial-up look of the retro chrome plugs in through `dialupPage` once that look exists.
class ZelkoPage : public engine::ui::StatelessComponent {
 public:
  ZelkoPage(std::string title, engine::ui::Child body) : title(std::move(title)), body(std::move(body)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;

  std::string title;  // English; shown translated
  engine::ui::Child titleComponent;
  engine::ui::Child body;
  bool back = false;
  std::function<void()> onBack;
  std::optional<bool> large;  // unset: large exactly when no back arrow shows
  engine::ui::Children actions;
  engine::ui::Child footer;
  bool bare = false;
  bool rule = false;

  // Whether the back arrow shows: asked for, and either its own action or the page is not the pane's root
  // beside the list.
  bool showsBack(engine::ui::BuildContext& context) const;

  // The retro chrome's page; unset until the looks that need it exist, and then pages draw plainly.
  static std::function<engine::ui::Child(engine::ui::BuildContext&, const ZelkoPage&)>& dialupPage();
};

}  // namespace core

#include "app/desktop/ui/desk_home.h"

#include "app/desktop/standalone/welcome/welcome_screen.h"
#include "app/desktop/ui/desk_scope.h"
#include "app/settings/account/account_views.h"
#include "base/failure.h"
#include "engine/ui/element.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/ui_types.h"

namespace desktop {

namespace ui = engine::ui;
using vendrel::make;

const DeskScope& DeskScope::of(ui::BuildContext& context) {
  const auto* scope = context.dependOn<DeskScope>();
  if (!scope) throw zelko::Failure("The desktop's services are only there inside the main window.");
  return *scope;
}

std::pair<DeskHome::Page, bool> DeskHome::decide(const DeskHomeParts& parts) {
  if (parts.standalone) {
    if (parts.wipedNeedsRestart && parts.wipedNeedsRestart()) return {Page::restart, true};
    // Without the profile service nobody can pick a username: the shell stands.
    if (!parts.profile || parts.profile->username()) return {Page::shell, false};
    return {Page::welcome, true};
  }
  // A computer with a phone works through the link, which this build does not have: the shell stands.
  return {Page::shell, false};
}

namespace {

class HomeState : public ui::State<DeskHome> {
 public:
  void initState() override {
    if (component().parts.profile)
      listening_ = component().parts.profile->listen([this] { setState([] {}); });
  }

  ui::Child build(ui::BuildContext&) override {
    const auto& parts = component().parts;
    const auto [page, compact] = DeskHome::decide(parts);
    askWindow(compact);
    switch (page) {
      case DeskHome::Page::restart:
        return settings::restartPage();
      case DeskHome::Page::welcome: {
        std::weak_ptr<int> life = this->life();
        return make<StandaloneWelcome>(parts.profile, [this, life] {
          if (!life.expired() && mounted()) setState([] {});
        });
      }
      case DeskHome::Page::shell:
        if (!parts.shell) return make<ui::SizedBox>(std::nullopt, std::nullopt);
        return ui::keyed("alone", parts.shell());
    }
    return make<ui::SizedBox>(std::nullopt, std::nullopt);
  }

 private:
  void askWindow(bool compact) {
    DeskWindow* window = component().parts.window;
    if (!window) return;
    std::weak_ptr<int> life = this->life();
    root().addPostFrameCallback([window, compact, life] {
      if (life.expired()) return;
      base::Task<void> asked = window->compact(compact);
      (void)asked;
    });
  }

  core::Notifier::Listening listening_;
};

}  // namespace

std::unique_ptr<ui::StateBase> DeskHome::createState() const {
  return std::make_unique<HomeState>();
}

}  // namespace desktop

#include "app/core/state/zelko_doviridaz_app.h"

#include "app/core/state/app_scope.h"
#include "app/core/state/app_state.h"
#include "app/core/state/app_text_scale.h"
#include "app/core/state/ink_overrides.h"
#include "app/core/state/look.h"
#include "app/core/state/root_seams.h"
#include "app/core/state/system_bars.h"
#include "app/core/state/zelko_typography.h"
#include "app/core/words/words.h"
#include "engine/ui/navigator.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/toast.h"
#include "vendrel/src/components/vendrel_theme.h"
#include "vendrel/src/haptics/haptics.h"

namespace core {
namespace {

namespace ui = engine::ui;

ui::Child wrap(const RootSeams::Wrap& seam, ui::Child child) {
  return seam ? seam(std::move(child)) : child;
}

ui::Child wrap(const RootSeams::WrapWithNavigator& seam, ui::Child child) {
  return seam ? seam(rootNavigator(), std::move(child)) : child;
}

// Everything between the settings' scope and the navigator, outermost first in reading order.
ui::Child aroundNavigator(const AppState& settings, ui::Child navigator) {
  const RootSeams& seams = rootSeams();
  ui::Child content = wrap(seams.callPipFrame, std::move(navigator));
  content = wrap(seams.callNotes, std::move(content));
  content = wrap(seams.performanceUnder, std::move(content));
  content = std::make_shared<vendrel::VendrelToastProvider>(std::move(content));
  content = wrap(seams.appLockGate, std::move(content));
  content = wrap(seams.requiredVersionGate, std::move(content));
  content = std::make_shared<SystemBars>(std::move(content));
  content = std::make_shared<InkOverrides>(std::move(content));
  content = std::make_shared<AppTextScale>(settings.textPercent(), std::move(content));
  content = std::make_shared<vendrel::HapticsProvider>(std::move(content));
  content = std::make_shared<vendrel::VendrelTheme>(
      std::nullopt, seams.sheet ? seams.sheet(settings) : kitSheet(), zelkoAttrs(settings, "mobile"),
      zelkoTypography(settings.emoji()), std::move(content));
  return std::make_shared<vendrel::VendrelDirectionality>(Words::instance().rightToLeft(),
                                                          std::move(content));
}

class ZelkoDoviridazAppState : public ui::State<ZelkoDoviridazApp> {
 public:
  void initState() override {
    homeRoute_ = std::make_shared<ui::PageRoute>([this](ui::BuildContext&) { return component().home; });
    // The language can change without a settings change (a language file that failed to load).
    words_ = Words::instance().listen([this] { setState(); });
  }
  void dispose() override { words_.cancel(); }

  ui::Child build(ui::BuildContext&) override {
    auto route = homeRoute_;
    auto content = std::make_shared<vendrel::BuildHere>([route](ui::BuildContext& context) -> ui::Child {
      const AppState& settings = AppState::of(context);
      return aroundNavigator(settings, ui::keyed(rootNavigator(), std::make_shared<ui::Navigator>(route)));
    });
    return std::make_shared<AppScope>(*component().settings, std::move(content));
  }

 private:
  std::shared_ptr<ui::PageRoute> homeRoute_;
  Notifier::Listening words_;
};

}  // namespace

const ui::GlobalKey& rootNavigator() {
  static const ui::GlobalKey* key = new ui::GlobalKey("root navigator");
  return *key;
}

std::map<std::string, std::string> zelkoAttrs(const AppState& settings, const std::string& platform) {
  std::map<std::string, std::string> attrs{{"platform", platform}, {"look", Look::of(settings)}};
  if (const std::string theme = settings.theme(); theme == "light" || theme == "dark") attrs["theme"] = theme;
  if (settings.font() == "readable") attrs["font"] = "readable";
  return attrs;
}

std::unique_ptr<ui::StateBase> ZelkoDoviridazApp::createState() const {
  return std::make_unique<ZelkoDoviridazAppState>();
}

}  // namespace core

#include "app/settings/services/usage_views.h"

#include <cxxabi.h>

#include <cstdlib>
#include <set>
#include <typeinfo>

#include "engine/ui/element.h"
#include "engine/ui/navigator.h"
#include "engine/ui/overlay.h"
#include "vendrel/src/components/pressable.h"

namespace services {

namespace ui = engine::ui;

namespace {

constexpr int kLabelWalk = 40;

std::string fullTypeName(const ui::Component& component) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(component).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : typeid(component).name();
  std::free(demangled);
  return name;
}

bool stopsTheWalk(const ui::Component& component) {
  return dynamic_cast<const ui::Navigator*>(&component) || dynamic_cast<const ui::Overlay*>(&component);
}

class UsageScreenState : public ui::State<UsageScreen> {
 public:
  void didChangeDependencies() override {
    place();
    report(false);
  }
  void didUpdateComponent(const UsageScreen& old) override {
    // The place is read again first: a new name and a new place may arrive in the same frame.
    place();
    if (old.name != component().name) report(true);
  }
  void dispose() override {
    if (reported_) Analytics::instance().floorLeft(reported_->first, reported_->second);
  }
  ui::Child build(ui::BuildContext&) override { return component().child; }

 private:
  void place() {
    const auto* scope = context().dependOn<UsageLayerScope>();
    layer_ = scope ? scope->layer : UsageLayer::app;
    first_ = !scope || scope->firstPage;
    current_ = !scope || scope->current;
  }

  void report(bool renamed) {
    Analytics& analytics = Analytics::instance();
    if (!first_) {
      if (renamed && current_) analytics.layerShows(layer_, component().name);
      return;
    }
    analytics.floorShows(layer_, component().name);
    auto before = reported_;
    reported_ = std::make_pair(layer_, component().name);
    if (before && before->first != layer_) analytics.floorLeft(before->first, before->second);
  }

  UsageLayer layer_ = UsageLayer::app;
  bool first_ = true;
  bool current_ = true;
  std::optional<std::pair<UsageLayer, std::string>> reported_;
};

}  // namespace

std::unique_ptr<ui::StateBase> UsageScreen::createState() const {
  return std::make_unique<UsageScreenState>();
}

std::string usageTypeName(const ui::Component& component) {
  std::string name = fullTypeName(component);
  if (auto angle = name.find('<'); angle != std::string::npos) name = name.substr(0, angle);
  if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

bool isPlumbing(const ui::Component& component) {
  static const std::set<std::string> wrappers = {"HapticTarget",
                                                 "HapticsProvider",
                                                 "GlassBackdrop",
                                                 "FieldSlot",
                                                 "HoverTip",
                                                 "WindowDragArea",
                                                 "SettingsFindableMark",
                                                 "SettingsRise",
                                                 "IconTap",
                                                 "SettingRow",
                                                 "SettingRowBox",
                                                 "Pick",
                                                 "GoWord",
                                                 "PaneRoot",
                                                 "UsageScreen",
                                                 "UsageName",
                                                 "UsageLayerScope",
                                                 "LockButton",
                                                 "BuildHere"};
  const std::string full = fullTypeName(component);
  // The toolkit's generic views and the design system's own are all plumbing.
  if (full.rfind("engine::", 0) == 0 || full.rfind("vendrel::", 0) == 0) return true;
  const std::string name = usageTypeName(component);
  return name.rfind("Vendrel", 0) == 0 || wrappers.count(name) > 0;
}

std::string controlOf(ui::BuildContext& pressed) {
  for (ui::Element* at = pressed.parent(); at; at = at->parent()) {
    const ui::Component& component = at->component();
    if (stopsTheWalk(component)) return "overlay";
    if (!isPlumbing(component)) return usageTypeName(component);
  }
  return "unknown";
}

std::optional<std::string> labelOf(ui::BuildContext& pressed, const Analytics& analytics) {
  if (const auto* pressable = dynamic_cast<const vendrel::VendrelPressable*>(&pressed.component())) {
    if (auto word = analytics.ownWord(pressable->semanticLabel)) return word;
  }
  int walked = 0;
  for (ui::Element* at = pressed.parent(); at && walked < kLabelWalk; at = at->parent(), ++walked) {
    if (stopsTheWalk(at->component())) return std::nullopt;
    if (const auto* labeled = dynamic_cast<const UsageLabeled*>(&at->component())) {
      return analytics.ownWord(labeled->usageLabel());
    }
  }
  return std::nullopt;
}

void installPressHook(Analytics& analytics) {
  Analytics* target = &analytics;
  vendrel::pressHook() = [target](ui::BuildContext& pressable, bool isLong) {
    if (!target->enabled()) return;
    const std::optional<std::string> label = labelOf(pressable, *target);
    target->pressed(controlOf(pressable), label, isLong);
  };
}

}  // namespace services

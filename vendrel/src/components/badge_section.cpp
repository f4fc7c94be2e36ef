#include "vendrel/src/components/badge_section.h"

#include "corvel_icons/src/lucide_icon.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/setting_rows.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace vendrel {
namespace {

constexpr double kIconSize = 18;
constexpr const char* kNone = "You have no badges yet. One you are given shows beside your name.";
constexpr const char* kOne = "Shown beside your name, everywhere.";
constexpr const char* kMany = "Choose the one shown beside your name, everywhere.";

ui::Child iconNamed(const std::string& name, std::optional<Color> color) {
  const corvel_icons::LucideIcon* icon = corvel_icons::findLucideIcon(name);
  if (!icon) return nullptr;
  auto shown = make<AppIcon>(*icon, kIconSize);
  shown->color = color;
  return shown;
}

class BadgeSectionState : public ui::State<BadgeSection> {
 public:
  void initState() override { listen(); }
  void didUpdateComponent(const BadgeSection& old) override {
    if (old.source == component().source) return;
    if (old.source) old.source->removeListener(listener_);
    listen();
  }
  void dispose() override {
    if (component().source) component().source->removeListener(listener_);
  }

  ui::Child build(ui::BuildContext& context) override {
    const Tokens& t = VendrelTheme::of(context);
    OwnBadges fallback;
    OwnBadges& source = component().source ? *component().source : fallback;
    BadgeSectionModel model = badgeSectionModel(source.badges(), source.showcase());
    PaneSectionSpec section;
    section.title = "Badge";
    section.note = make<ui::Text>(model.description);
    std::shared_ptr<OwnBadges> keep = component().source;
    for (const BadgeRowModel& row : model.rows) {
      SettingRowSpec spec;
      spec.key = "profile-badge-" + row.badge.id;
      spec.icon = iconNamed(row.badge.icon, std::nullopt);
      spec.title = row.badge.title;
      spec.detail = make<ui::Text>(row.badge.description);
      if (row.shown) spec.value = iconNamed("check", t.color("app-ink"));
      std::string id = row.badge.id;
      if (!row.shown && keep) spec.onPress = [keep, id] { keep->setShowcase(id); };
      spec.layout = SettingRowLayout::trailing;
      section.rows.push_back(spec);
    }
    return paneSection(section);
  }

 private:
  void listen() {
    if (!component().source) return;
    listener_ = component().source->addListener([this] {
      if (mounted()) setState();
    });
  }
  int listener_ = 0;
};

}  // namespace

BadgeSectionModel badgeSectionModel(const std::vector<SpecialBadge>& badges,
                                    const std::optional<std::string>& showcase) {
  BadgeSectionModel model;
  model.description = badges.empty() ? kNone : badges.size() == 1 ? kOne : kMany;
  bool chosenHeld = false;
  for (const SpecialBadge& b : badges)
    chosenHeld = chosenHeld || (showcase && b.id == *showcase);
  for (size_t i = 0; i < badges.size(); ++i) {
    bool shown = chosenHeld ? badges[i].id == *showcase : i == 0;
    model.rows.push_back({badges[i], shown});
  }
  return model;
}

std::unique_ptr<ui::StateBase> BadgeSection::createState() const {
  return std::make_unique<BadgeSectionState>();
}

}  // namespace vendrel

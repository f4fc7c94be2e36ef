#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/component.h"

namespace vendrel {

namespace ui = engine::ui;

struct SpecialBadge {
  std::string id;
  std::string title;
  std::string description;
  std::string icon;  // a catalogue icon name
};

// The own account's special badges and which one shows beside the name: the badge registry and the own
// profile. Until the profile service is there, the default has no badges.
class OwnBadges {
 public:
  virtual ~OwnBadges() = default;
  // In catalogue order.
  virtual std::vector<SpecialBadge> badges() const { return {}; }
  // The chosen showcase badge, when there is one.
  virtual std::optional<std::string> showcase() const { return std::nullopt; }
  // Asks to show another badge; a refusal leaves everything as it was.
  virtual void setShowcase(const std::string&) {}
  virtual int addListener(std::function<void()>) { return 0; }
  virtual void removeListener(int) {}
};

struct BadgeRowModel {
  SpecialBadge badge;
  bool shown = false;  // carries the check and takes no press
};
struct BadgeSectionModel {
  std::string description;
  std::vector<BadgeRowModel> rows;
};
// The shown badge is the chosen one when the account has it, else the first.
BadgeSectionModel badgeSectionModel(const std::vector<SpecialBadge>& badges,
                                    const std::optional<std::string>& showcase);

// The own profile's settings section in which the user picks the badge shown beside their name.
class BadgeSection : public ui::StatefulComponent {
 public:
  explicit BadgeSection(std::shared_ptr<OwnBadges> source = nullptr) : source(std::move(source)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  std::shared_ptr<OwnBadges> source;
};

}  // namespace vendrel

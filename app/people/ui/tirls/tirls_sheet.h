#pragma once

#include <functional>
#include <vector>

#include "app/people/me/locked_tirls.h"
#include "engine/ui/component.h"

namespace me {

// Where the credit sheet's buttons lead: pages of the shop and referral screens and the settings. Each is
// filled by the part of the app that has that page; a button whose place is empty is left out.
struct TirlsPlaces {
  std::function<void(engine::ui::BuildContext&)> openSettingsMe;
  std::function<void(engine::ui::BuildContext&)> referral;
  std::function<void(engine::ui::BuildContext&)> guide;
  std::function<void(engine::ui::BuildContext&)> shop;
};
TirlsPlaces& tirlsPlaces();

// The credit sheet: the balance, locked credit, how to get and spend tessarin, the relay note and badges.
class TirlsSheet : public engine::ui::StatefulComponent {
 public:
  explicit TirlsSheet(std::function<void()> close) : close(std::move(close)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::function<void()> close;
  static constexpr const char* usagePage = "drawer/tirls";
};

// Credit held back, and when it unlocks.
class LockedTirlsCard : public engine::ui::StatelessComponent {
 public:
  LockedTirlsCard(LockedTirls locked, std::function<void()> verify)
      : locked(std::move(locked)), verify(std::move(verify)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  LockedTirls locked;
  std::function<void()> verify;
};

// Opens the credit sheet over the current screen.
void showTirls(engine::ui::BuildContext& context);
// The sheet that lists gifts that waited for the user.
void showTirlsGifts(engine::ui::BuildContext& context, const std::vector<TirlsGift>& gifts);

// The balance pill beside the conversation list's search: opens the credit sheet and announces gifts.
class TirlsChip : public engine::ui::StatefulComponent {
 public:
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::optional<double> height;
  std::function<void()> onTap;
};

}  // namespace me

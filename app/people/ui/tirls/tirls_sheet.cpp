#include "app/people/ui/tirls/tirls_sheet.h"

#include <algorithm>

#include "app/core/shell/shell_ink.h"
#include "app/core/shell/show_choices.h"
#include "app/core/state/ink_overrides.h"
#include "app/core/words/words.h"
#include "app/net/service/net.h"
#include "app/people/me/me.h"
#include "app/people/tirls/tirls_words.h"
#include "app/people/ui/tirls/tirl_flame.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"

namespace me {

namespace ui = engine::ui;

TirlsPlaces& tirlsPlaces() {
  static TirlsPlaces places;
  return places;
}

namespace {

core::Words& words() {
  return core::Words::instance();
}

// "{n} tessarin locked", translated before the number goes in.
std::string lockedWords(std::int64_t n) {
  std::string text = words().say("{n} tessarin locked");
  const auto at = text.find("{n}");
  if (at != std::string::npos) text.replace(at, 3, tirlsCount(n));
  return text;
}

std::string filled(std::string text, const std::string& slot, const std::string& value) {
  const auto at = text.find(slot);
  if (at != std::string::npos) text.replace(at, slot.size(), value);
  return text;
}

vendrel::Color vc(const ui::Color& c) {
  return vendrel::Color{c.r, c.g, c.b, c.a};
}

std::shared_ptr<vendrel::AppIcon> icon(const char* name, double size, const ui::Color& colour) {
  auto made = std::make_shared<vendrel::AppIcon>(core::iconNamed(name), size);
  made->color = vc(colour);
  return made;
}

ui::Child gap(double width, double height = 0) {
  return std::make_shared<ui::SizedBox>(width, height);
}

ui::Child text(const std::string& words, const ui::TextStyle& style) {
  return std::make_shared<ui::Text>(words, style);
}

ui::Child column(ui::Children children, double spacing) {
  ui::Children spaced;
  for (auto& child : children) {
    if (!spaced.empty()) spaced.push_back(gap(0, spacing));
    spaced.push_back(std::move(child));
  }
  auto c = std::make_shared<ui::Column>(spaced);
  c->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  c->mainAxisSize = ui::MainAxisSize::min;
  return c;
}

ui::Child inviteCta(const core::ShellInk& ink, std::function<void()> onTap) {
  auto cta = std::make_shared<vendrel::VendrelPressable>(
      [ink](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
        auto sub = std::make_shared<ui::Text>(words().say("Get Tessarin when they join and stay"),
                                              ink.text("xs", ink.ink3));
        sub->options.maxLines = 1;
        sub->options.ellipsis = true;
        auto texts = std::make_shared<ui::Column>(
            ui::Children{text(words().say("Invite friends"), ink.text("md", ink.ink, "bold")), sub});
        texts->crossAxisAlignment = ui::CrossAxisAlignment::start;
        texts->mainAxisSize = ui::MainAxisSize::min;
        ui::BoxDecoration pill;
        pill.fill = press.pressed ? ink.paper3 : ink.paper;
        pill.radius = ui::Radius::all(999);
        return std::make_shared<ui::DecoratedBox>(
            pill, std::make_shared<ui::Padding>(
                      ui::EdgeInsets::symmetric(ink.space(4), ink.space(3)),
                      std::make_shared<ui::Row>(ui::Children{
                          icon("user-plus", 20, ui::Color::rgb(tessarinGold(ink.dark))), gap(ink.space(3)),
                          std::make_shared<ui::Expanded>(texts), icon("chevron-right", 18, ink.ink3)})));
      });
  cta->onTap = std::move(onTap);
  cta->semanticLabel = words().say("Invite friends");
  return ui::keyed("tirls-invite", cta);
}

class TirlsSheetState : public ui::State<TirlsSheet> {
 public:
  void initState() override {
    meWatch_ = Me::instance().listen([this] {
      if (mounted()) setState();
    });
  }

  ui::Child build(ui::BuildContext& context) override {
    const core::ShellInk ink = core::ShellInk::of(context);
    Me& me = Me::instance();
    const TirlsPlaces& places = tirlsPlaces();
    auto close = component().close;
    auto leadTo = [close, &context](const std::function<void(ui::BuildContext&)>& place) {
      ui::BuildContext* at = &context;
      // The next page goes on while this sheet's place still exists; the sheet then leaves above it.
      return [close, place, at] {
        place(*at);
        close();
      };
    };

    auto head = std::make_shared<ui::Row>(
        ui::Children{std::make_shared<TirlFlame>(30, me.tirls()), gap(ink.space(2)),
                     text(tirlsCount(me.tirls()), ink.text("3xl", ink.ink, "bold")), gap(ink.space(2)),
                     text(words().say("tessarin"), ink.text("lg", ink.ink2))});
    head->crossAxisAlignment = ui::CrossAxisAlignment::center;
    ui::Children parts{head};
    if (const auto locked = me.locked()) {
      std::function<void()> verify;
      if (places.openSettingsMe) verify = leadTo(places.openSettingsMe);
      parts.push_back(std::make_shared<LockedTirlsCard>(*locked, verify));
    }
    parts.push_back(
        text(words().say("Tessarin is Corvel's thank-you for helping make it better. Report a bug with "
                         "Share feedback and say your username, and you may be given some."),
             ink.text("md", ink.ink2)));
    parts.push_back(
        text(words().say("Send some to a friend to say thanks: press + in a chat with them. Or spend it "
                         "in the shop, on name effects."),
             ink.text("sm", ink.ink3)));
    if (places.referral) parts.push_back(inviteCta(ink, leadTo(places.referral)));
    if (places.guide) {
      auto guide = std::make_shared<vendrel::VendrelPressable>(
          [ink](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
            return std::make_shared<ui::Center>(
                text(words().say("How to earn Tessarin"),
                     ink.text("sm", press.pressed ? ink.ink3 : ink.ink2, "medium")));
          });
      guide->onTap = leadTo(places.guide);
      parts.push_back(ui::keyed("tirls-guide", guide));
    }
    if (places.shop) {
      auto shop = std::make_shared<vendrel::VendrelPressable>(
          [ink](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
            ui::BoxDecoration pill;
            pill.fill = press.pressed ? ink.paper3 : ink.paper;
            pill.radius = ui::Radius::all(999);
            return std::make_shared<ui::DecoratedBox>(
                pill,
                std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), ink.space(3)),
                                              text(words().say("Shop"), ink.text("md", ink.ink, "bold"))));
          });
      shop->onTap = leadTo(places.shop);
      shop->semanticLabel = words().say("Shop");
      parts.push_back(ui::keyed("tirls-shop", shop));
    }
    if (const auto note = tirlsRelayWords(net::Net::instance().hubUrl(), net::Net::homeHub()))
      parts.push_back(ui::keyed("tirls-relay", std::make_shared<ui::Text>(*note, ink.text("sm", ink.ink3))));

    ui::BoxDecoration card;
    card.fill = ink.paper2;
    card.radius = ui::Radius::all(ink.tokens ? ink.tokens->radius("xl") : 20);
    auto body = std::make_shared<ui::DecoratedBox>(
        card, std::make_shared<ui::Padding>(ui::EdgeInsets::all(ink.space(5)), column(parts, ink.space(3))));
    return ui::keyed("tirls-sheet", std::make_shared<ui::ConstrainedBox>(
                                        ui::Constraints{0, ink.rem(26), 0, ui::kInfinity}, body));
  }

 private:
  core::Notifier::Listening meWatch_;
};

// Gifts are announced once by the chip that is shown.
class TirlsChipState : public ui::State<TirlsChip> {
 public:
  void initState() override {
    meWatch_ = Me::instance().listen([this] {
      if (mounted()) setState();
    });
    giftsWatch_ = Me::instance().gifts().listen([this] { gift(); });
    auto life = this->life();
    root().addPostFrameCallback([this, life] {
      if (!life.expired()) gift();
    });
  }

  ui::Child build(ui::BuildContext& context) override {
    const core::ShellInk ink = core::ShellInk::of(context);
    Me& me = Me::instance();
    const std::int64_t balance = me.tirls();
    const auto locked = me.locked();
    const bool lockedForm = balance == 0 && locked && locked->n > 0;
    const std::string label = lockedForm
                                  ? lockedWords(locked->n)
                                  : filled(words().say("{count} tessarin"), "{count}", tirlsCount(balance));
    auto onTap = component().onTap;
    auto* at = &context;
    std::function<void()> press = onTap ? onTap : [at] { showTirls(*at); };
    const double height =
        component().height.value_or(ink.tokens ? ink.tokens->len("vendrel-control-height-md") : 36);
    auto chip = std::make_shared<vendrel::VendrelPressable>(
        [ink, lockedForm, balance, locked, height](ui::BuildContext&,
                                                   const vendrel::PressState& state) -> ui::Child {
          if (ink.bevel) return icon("sparkles", 20, ink.ink);
          ui::Children inside{std::make_shared<TirlFlame>(16, balance), gap(ink.space(1)),
                              text(tirlsCount(lockedForm ? locked->n : balance),
                                   ink.text("sm", lockedForm ? ink.ink3 : ink.ink, "bold"))};
          if (lockedForm) {
            inside.push_back(gap(ink.space(1)));
            inside.push_back(ui::keyed("tirls-chip-locked", icon("lock", 12, ink.ink3)));
          }
          auto row = std::make_shared<ui::Row>(inside);
          row->mainAxisSize = ui::MainAxisSize::min;
          row->crossAxisAlignment = ui::CrossAxisAlignment::center;
          ui::BoxDecoration pill;
          pill.fill = state.pressed ? ink.paper3 : ink.paper2;
          pill.borderColor = ink.rule;
          pill.borderWidth = ink.line;
          pill.radius = ui::Radius::all(height / 2);
          // As wide as its content, at least as wide as it is high.
          auto centred = std::make_shared<ui::Center>(std::make_shared<ui::ExcludeSemantics>(row));
          centred->widthFactor = 1;
          return std::make_shared<ui::ConstrainedBox>(
              ui::Constraints{height, ui::kInfinity, height, height},
              std::make_shared<ui::DecoratedBox>(
                  pill, std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(3), 0), centred)));
        });
    chip->onTap = press;
    chip->semanticLabel = label;
    return ui::keyed("tirls", chip);
  }

 private:
  void gift() {
    if (!mounted() || Me::instance().gifts().value().empty()) return;
    const auto gifts = Me::instance().takeGifts();
    if (gifts.empty()) return;
    const bool fromList =
        std::any_of(gifts.begin(), gifts.end(), [](const TirlsGift& g) { return g.fromList; });
    if (fromList) {
      showTirlsGifts(context(), gifts);
      return;
    }
    for (const auto& g : gifts) {
      try {
        core::toast(context(), giftWords(g));
      } catch (const std::exception&) {
        // A toast that cannot be shown is skipped; the next gift is still told.
      }
    }
  }

  core::Notifier::Listening meWatch_;
  core::Notifier::Listening giftsWatch_;
};

}  // namespace

ui::Child LockedTirlsCard::build(ui::BuildContext& context) const {
  const core::ShellInk ink = core::ShellInk::of(context);
  const std::int64_t now = base::Clock::current().epochMs();
  ui::Children parts{std::make_shared<ui::Row>(ui::Children{
      icon("lock", 18, ui::Color::rgb(tessarinGold(ink.dark))), gap(ink.space(2)),
      ui::keyed("tirls-locked-n",
                std::make_shared<ui::Text>(lockedWords(locked.n), ink.text("md", ink.ink, "bold")))})};
  if (locked.grownN() > 0) {
    std::string welcome = words().say(
        "{n} from your welcome gift: yours to spend or withdraw once your account is {age} days old and your "
        "phone "
        "number has been verified for {age} days.");
    welcome = filled(welcome, "{n}", tirlsCount(locked.grownN()));
    welcome =
        filled(filled(welcome, "{age}", std::to_string(locked.age)), "{age}", std::to_string(locked.age));
    parts.push_back(text(welcome, ink.text("sm", ink.ink2)));
    const auto accountLeft = locked.accountDaysLeft(now);
    const std::string account = accountLeft && *accountLeft == 0
                                    ? words().say("Account: old enough")
                                    : filled(words().say("Account: {d} days to go"), "{d}",
                                             std::to_string(accountLeft.value_or(locked.age)));
    parts.push_back(
        ui::keyed("tirls-locked-account", std::make_shared<ui::Text>(account, ink.text("sm", ink.ink2))));
    const auto phoneLeft = locked.phoneDaysLeft(now);
    const std::string phone = !phoneLeft        ? words().say("Phone number: not verified yet")
                              : *phoneLeft == 0 ? words().say("Phone number: verified long enough")
                                                : filled(words().say("Phone number: {d} days to go"), "{d}",
                                                         std::to_string(*phoneLeft));
    parts.push_back(
        ui::keyed("tirls-locked-phone", std::make_shared<ui::Text>(phone, ink.text("sm", ink.ink2))));
    if (!phoneLeft && verify) {
      auto button = std::make_shared<vendrel::VendrelPressable>(
          [ink](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
            auto row = std::make_shared<ui::Row>(
                ui::Children{icon("phone", 16, press.pressed ? ink.ink2 : ink.ink), gap(ink.space(2)),
                             text(words().say("Verify your phone number"),
                                  ink.text("sm", press.pressed ? ink.ink2 : ink.ink, "bold"))});
            row->mainAxisSize = ui::MainAxisSize::min;
            return row;
          });
      button->onTap = verify;
      button->semanticLabel = words().say("Verify your phone number");
      parts.push_back(ui::keyed("tirls-locked-verify", button));
    }
  }
  if (locked.friendsN() > 0)
    parts.push_back(
        text(filled(words().say("{n} from friends you invited: yours once each of them verifies their "
                                "phone number."),
                    "{n}", tirlsCount(locked.friendsN())),
             ink.text("sm", ink.ink2)));
  ui::BoxDecoration box;
  box.fill = ink.paper3;
  box.radius = ui::Radius::all(ink.tokens ? ink.tokens->radius("lg") : 12);
  return ui::keyed("tirls-locked", std::make_shared<ui::DecoratedBox>(
                                       box, std::make_shared<ui::Padding>(ui::EdgeInsets::all(ink.space(4)),
                                                                          column(parts, ink.space(2)))));
}

void showTirls(ui::BuildContext& context) {
  core::showDrawer(context, "tirls-drawer", [](ui::BuildContext&, std::function<void()> close) -> ui::Child {
    return std::make_shared<TirlsSheet>(std::move(close));
  });
}

void showTirlsGifts(ui::BuildContext& context, const std::vector<TirlsGift>& gifts) {
  const core::ShellInk ink = core::ShellInk::of(context);
  ui::Children rows;
  for (const auto& g : gifts) {
    auto row = std::make_shared<ui::Row>(
        ui::Children{std::make_shared<TirlFlame>(16, std::nullopt), gap(ink.space(2)),
                     std::make_shared<ui::Expanded>(text(giftLine(g), ink.text("md", ink.ink)))});
    rows.push_back(std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), ink.space(1)), row));
  }
  auto list = ui::keyed("tirls-gifts", std::make_shared<ui::Column>(rows));
  list->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  list->mainAxisSize = ui::MainAxisSize::min;
  ui::BuildContext* at = &context;
  core::Choice see("See your tessarin", "sparkles", [at] { showTirls(*at); });
  core::showChoices(context, {see}, giftsTitle(gifts), list);
}

std::unique_ptr<ui::StateBase> TirlsSheet::createState() const {
  return std::make_unique<TirlsSheetState>();
}
std::unique_ptr<ui::StateBase> TirlsChip::createState() const {
  return std::make_unique<TirlsChipState>();
}

}  // namespace me

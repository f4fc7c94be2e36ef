#include "app/people/ui/tirls_send/tirls_sent_card.h"

#include <algorithm>
#include <map>

#include "app/core/shell/shell_ink.h"
#include "app/core/state/app_state.h"
#include "app/people/me/app_me_store.h"
#include "app/people/me/me.h"
#include "app/people/tirls/tirls_receipts.h"
#include "app/people/tirls/tirls_words.h"
#include "app/people/ui/tirls/tirl_flame.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"

namespace me {

namespace ui = engine::ui;

namespace {

// One store per app state, so that every card attaches the receipts to the same one.
AppMeStore& storeFor(core::AppState& state) {
  static std::map<core::AppState*, std::unique_ptr<AppMeStore>> stores;
  auto& store = stores[&state];
  if (!store) store = std::make_unique<AppMeStore>(state);
  return *store;
}

class TirlsSentCardState : public ui::State<TirlsSentCard> {
 public:
  void initState() override {
    receiptsWatch_ = TirlsReceipts::instance().listen([this] {
      if (mounted()) setState();
    });
    checkAfterFrame();
  }
  void didUpdateComponent(const TirlsSentCard& old) override {
    const TirlsSentCard& now = component();
    if (old.card.id != now.card.id || old.from != now.from || old.to != now.to) checkAfterFrame();
  }

  ui::Child build(ui::BuildContext& context) override {
    if (auto* state = core::AppState::maybeOf(context)) TirlsReceipts::instance().attach(storeFor(*state));
    const TirlsSentCard& c = component();
    const TirlsCardState state = TirlsReceipts::instance().stateOf(c.card, c.from, c.to);
    const auto [detail, title] = tirlsCardWords(c.card, state, c.mine, c.name, c.repeated);
    const std::string label = detail ? title + ". " + *detail : title;
    if (c.line) return c.line(detail ? title + ". " + *detail : title + ".");

    const core::ShellInk ink = core::ShellInk::of(context);
    const bool lit = state == TirlsCardState::confirmed && !c.repeated;
    ui::Child mark;
    if (lit) {
      mark = std::make_shared<TirlFlame>(20, c.card.n);
    } else {
      auto icon = std::make_shared<vendrel::AppIcon>(core::iconNamed("sparkles"), 20);
      icon->color = vendrel::Color{ink.ink3.r, ink.ink3.g, ink.ink3.b, ink.ink3.a};
      mark = icon;
    }
    auto titleStyle = ink.text("md", lit ? ink.ink : ink.ink2, "semibold");
    titleStyle.height = 1.3;
    ui::Children lines{std::make_shared<ui::Text>(title, titleStyle)};
    if (detail) {
      auto detailStyle = ink.text("sm", lit ? ink.ink2 : ink.ink3);
      detailStyle.height = 1.4;
      lines.push_back(std::make_shared<ui::Text>(*detail, detailStyle));
    }
    auto texts = std::make_shared<ui::Column>(lines);
    texts->crossAxisAlignment = ui::CrossAxisAlignment::start;
    texts->mainAxisSize = ui::MainAxisSize::min;
    auto row = std::make_shared<ui::Row>(
        ui::Children{mark, std::make_shared<ui::SizedBox>(ink.space(2), std::nullopt),
                     std::make_shared<ui::Flexible>(texts)});
    row->crossAxisAlignment = ui::CrossAxisAlignment::start;
    row->mainAxisSize = ui::MainAxisSize::min;
    ui::BoxDecoration box;
    box.fill = ink.paper2;
    box.borderColor = ink.rule;
    box.borderWidth = ink.line;
    box.radius = ui::Radius::all(ink.tokens ? ink.tokens->radius("lg") : 12);
    ui::Child card = std::make_shared<ui::DecoratedBox>(
        box, std::make_shared<ui::Padding>(ui::EdgeInsets::all(ink.space(3)), row));
    card = std::make_shared<ui::ConstrainedBox>(
        ui::Constraints{0, std::min(c.maxWidth, ink.rem(22)), 0, ui::kInfinity}, card);
    ui::SemanticsProperties semantics;
    semantics.label = label;
    auto described = std::make_shared<ui::Semantics>(semantics, std::make_shared<ui::ExcludeSemantics>(card));
    const std::string key = "tirls-card-" + c.card.id;
    if (!c.onMenu) return ui::keyed(key, described);
    ui::GestureCallbacks callbacks;
    const auto menu = c.onMenu;
    callbacks.onLongPress = [menu](const ui::TapDetails&) { menu(); };
    callbacks.onSecondaryTap = menu;
    return ui::keyed(key, std::make_shared<ui::GestureDetector>(callbacks, described));
  }

 private:
  void checkAfterFrame() {
    auto life = this->life();
    root().addPostFrameCallback([this, life] {
      if (life.expired() || !mounted()) return;
      base::Task<void> checking = check();
      (void)checking;
    });
  }

  base::Task<void> check() {
    if (component().repeated) co_return;
    const TirlsCard card = component().card;
    const std::string from = component().from, to = component().to;
    const bool mine = component().mine;
    TirlsReceipts& receipts = TirlsReceipts::instance();
    if (receipts.stateOf(card, from, to) != TirlsCardState::unknown) co_return;
    bool confirmed = false;
    try {
      base::Task<bool> checking = receipts.check(card, from, to);
      confirmed = co_await checking;
    } catch (const std::exception&) {
      confirmed = false;
    }
    // Credit came in: the balance is asked for again.
    if (confirmed && !mine) Me::instance().askTirls();
  }

  core::Notifier::Listening receiptsWatch_;
};

}  // namespace

std::unique_ptr<ui::StateBase> TirlsSentCard::createState() const {
  return std::make_unique<TirlsSentCardState>();
}

}  // namespace me

#include "app/people/ui/tirls_send/send_tirls_screen.h"

#include <algorithm>

#include "app/core/shell/shell_ink.h"
#include "app/core/shell/show_choices.h"
#include "app/core/shell/zelko_page.h"
#include "app/core/words/words.h"
#include "app/people/me/me.h"
#include "app/people/ui/tirls/tirl_flame.h"
#include "app/settings/kit/pane_section.h"
#include "app/settings/kit/setting_row.h"
#include "engine/ui/editable_text.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/navigator.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/vendrel_input.h"
#include "vendrel/src/haptics/haptics.h"

namespace me {

namespace ui = engine::ui;

namespace {

core::Words& words() {
  return core::Words::instance();
}

class SendTirlsState : public ui::State<SendTirlsScreen> {
 public:
  void initState() override {
    model_ = std::make_shared<SendTirlsModel>(component().name, hooks());
    amountWatch_ = amount_.addListener([this] { changed(); });
    noteWatch_ = note_.addListener([this] { changed(); });
    meWatch_ = Me::instance().listen([this] { changed(); });
  }
  void dispose() override {
    amount_.removeListener(amountWatch_);
    note_.removeListener(noteWatch_);
  }

  ui::Child build(ui::BuildContext& context) override {
    const core::ShellInk ink = core::ShellInk::of(context);
    const ui::MediaData& media = root().media();
    const double width = media.size.width;
    const double side = std::max(ink.space(4), (width - 640) / 2);

    auto have =
        std::make_shared<ui::Row>(ui::Children{std::make_shared<TirlFlame>(22, Me::instance().tirls()),
                                               std::make_shared<ui::SizedBox>(ink.space(2), std::nullopt),
                                               std::make_shared<ui::Expanded>(std::make_shared<ui::Text>(
                                                   model_->haveLine(), ink.text("md", ink.ink2)))});

    auto amount = std::make_shared<vendrel::VendrelInput>(vendrel::VendrelFieldSize::md,
                                                          vendrel::VendrelInputType::text);
    amount->placeholder = words().say("Up to 100");
    amount->semanticLabel = words().say("How much tessarin");
    amount->controller = &amount_;
    amount->maxLength = 3;
    amount->keyboardType = ui::TextInputPurpose::number;
    amount->autofocus = true;
    amount->disabled = model_->sending();
    amount->inputFormatters.push_back([](const ui::TextEditingValue&, const ui::TextEditingValue& next) {
      ui::TextEditingValue kept;
      kept.text = SendTirlsModel::digitsOnly(next.text);
      kept.base = kept.extent = static_cast<int>(kept.text.size());
      return kept;
    });

    auto note = std::make_shared<vendrel::VendrelInput>(vendrel::VendrelFieldSize::md,
                                                        vendrel::VendrelInputType::text);
    note->placeholder = words().say("Thanks for the help");
    note->semanticLabel = words().say("A note");
    note->controller = &note_;
    note->maxLength = 80;
    note->capitalization = ui::TextCapitalization::sentences;
    note->disabled = model_->sending();

    auto send = std::make_shared<settings::SettingRow>(model_->rowTitle());
    send->icon = settings::settingsIcon("sparkles");
    send->detailView =
        ui::keyed("send-tirls-hint", std::make_shared<ui::Text>(model_->hint(), ink.text("sm", ink.ink3)));
    const bool pressable = model_->valid() && !model_->sending();
    send->off = !pressable;
    if (pressable) send->onPress = [this] { ask(); };

    auto column = std::make_shared<ui::Column>(ui::Children{
        ui::keyed("send-tirls-have", have), std::make_shared<ui::SizedBox>(std::nullopt, ink.space(3)),
        std::make_shared<settings::PaneSection>(
            "How many",
            ui::Children{std::make_shared<settings::SettingRowBox>(ui::keyed("send-tirls-amount", amount))}),
        std::make_shared<settings::PaneSection>(
            "A note, if you like",
            ui::Children{std::make_shared<settings::SettingRowBox>(ui::keyed("send-tirls-note", note))}),
        std::make_shared<settings::PaneSection>("", ui::Children{ui::keyed("send-tirls-send", send)})});
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    auto padded = std::make_shared<ui::Padding>(
        ui::EdgeInsets{side, ink.space(2), side, ink.space(8) + media.padding.bottom}, column);
    auto page = std::make_shared<core::ZelkoPage>("Send tessarin", std::make_shared<ui::ScrollView>(padded));
    page->back = true;
    return page;
  }

 private:
  SendTirlsModel::Hooks hooks() {
    SendTirlsModel::Hooks h;
    h.have = [] { return Me::instance().tirls(); };
    h.send = [this](std::string id, std::string note, std::int64_t n) {
      const SendTirlsScreen& screen = component();
      if (screen.sendWith)
        return screen.sendWith(std::move(id), std::move(note), n, screen.friendId, screen.sendText);
      return sendTirlsCard(TirlsApi::live(), std::move(id), std::move(note), n, screen.friendId,
                           screen.sendText);
    };
    return h;
  }

  void changed() {
    if (!mounted()) return;
    model_->amountText = amount_.text();
    model_->note = note_.text();
    setState();
  }

  void ask() {
    const auto n = model_->amount();
    if (!n || !model_->valid() || model_->sending()) return;
    const std::int64_t count = *n;
    core::Choice choice(model_->confirmChoice(count), "sparkles", [this, count, life = life()] {
      if (life.expired() || !mounted()) return;
      base::Task<void> sending = send(count);
      (void)sending;
    });
    core::showChoices(context(), {choice}, model_->confirmTitle(count));
  }

  base::Task<void> send(std::int64_t n) {
    std::weak_ptr<int> alive = life();
    // The send outlives a page closed meanwhile: its model stays with it.
    const std::shared_ptr<SendTirlsModel> model = model_;
    base::Task<std::optional<SendTirlsModel::Sent>> sending = model->send(n);
    setState();
    const auto sent = co_await sending;
    if (!sent) {
      if (!alive.expired() && mounted()) setState();
      co_return;
    }
    Me::instance().tirlsNow(sent->balance);
    vendrel::fireMotor(vendrel::HapticKind::light);
    if (alive.expired() || !mounted()) co_return;
    core::toast(context(), sent->toast, vendrel::VendrelToastTone::success);
    if (auto* navigator = ui::Navigator::maybeOf(context())) navigator->maybePop();
  }

  std::shared_ptr<SendTirlsModel> model_;
  ui::TextEditingController amount_;
  ui::TextEditingController note_;
  int amountWatch_ = 0;
  int noteWatch_ = 0;
  core::Notifier::Listening meWatch_;
};

}  // namespace

std::unique_ptr<ui::StateBase> SendTirlsScreen::createState() const {
  return std::make_unique<SendTirlsState>();
}

}  // namespace me

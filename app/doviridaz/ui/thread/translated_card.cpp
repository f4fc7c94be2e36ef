#include "app/doviridaz/ui/thread/translated_card.h"

#include "app/core/shell/shell_ink.h"
#include "app/core/shell/show_choices.h"
#include "app/core/words/words.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"

namespace doviridaz {

namespace ui = engine::ui;
using core::ShellInk;

base::Json ShownText::toJson() const {
  auto opt = [](const std::optional<std::string>& v) { return v ? base::Json(*v) : base::Json(); };
  return base::Json{{"text", text}, {"original", opt(original)}, {"note", opt(note)}, {"busy", busy}};
}

bool ShownText::same(const std::optional<ShownText>& other) const {
  return other && text == other->text && original == other->original && note == other->note &&
         swappedNote == other->swappedNote && busy == other->busy;
}

ShownStore*& shownStore() {
  static ShownStore* store = nullptr;
  return store;
}

std::optional<std::string> ShownView::card() const {
  if (!text.original) return std::nullopt;
  return swapped() ? text.text : *text.original;
}

std::optional<std::string> ShownView::heading() const {
  if (swapped()) return text.swappedNote ? text.swappedNote : text.note;
  return text.note;
}

void ShownView::flip() const {
  if (auto* store = shownStore()) store->flip(key);
}

bool ShownView::same(const std::optional<ShownView>& other) const {
  return other && key == other->key && flipped == other->flipped && text.same(other->text);
}

namespace {

std::optional<ShownView> viewOf(const MessageFacts& facts, bool ask) {
  ShownStore* store = shownStore();
  if (!store) return std::nullopt;
  auto text = ask ? store->of(facts) : store->held(facts);
  if (!text) return std::nullopt;
  const std::string key = store->keyOf(facts);
  return ShownView{key, *text, store->flipped(key)};
}

class ShownWordsState : public ui::State<ShownWords> {
 public:
  void initState() override {
    if (ShownStore* store = shownStore()) {
      store_ = store;
      listener_ = store->addListener([this, alive = life()] {
        if (!alive.expired()) storeChanged();
      });
    }
  }
  void dispose() override {
    if (store_) store_->removeListener(listener_);
  }
  ui::Child build(ui::BuildContext& context) override {
    const auto& c = component();
    if (!c.facts) {
      last_.reset();
      return c.builder(context, std::nullopt);
    }
    last_ = viewOf(*c.facts, true);
    return c.builder(context, last_);
  }

 private:
  void storeChanged() {
    const auto& c = component();
    if (!mounted() || !c.facts || !store_) return;
    auto now = viewOf(*c.facts, false);
    if (store_->due(*c.facts) || (now && !now->same(last_)) || (!now && last_)) setState();
  }
  ShownStore* store_ = nullptr;
  int listener_ = 0;
  std::optional<ShownView> last_;
};

void copyAndSay(ui::BuildContext& context, const std::string& text) {
  context.root().host().setClipboardText(text);
  core::toast(context, "Copied");
}

}  // namespace

std::unique_ptr<ui::StateBase> ShownWords::createState() const {
  return std::make_unique<ShownWordsState>();
}

ui::Child OriginalCard::build(ui::BuildContext& context) const {
  const ShellInk ink = ShellInk::of(context);
  const double k = scale;
  const double s1 = ink.space(1), s2 = ink.space(2), s3 = ink.space(3);
  const bool swappable = view.text.original && !view.text.busy;
  ui::TextStyle title = ink.text("xs", ink.ink3, "semibold");
  title.size *= k;
  title.height = 1.3;
  auto icon = std::make_shared<vendrel::AppIcon>(core::iconNamed("languages"), 12 * k);
  icon->color = vendrel::Color{ink.accent.r, ink.accent.g, ink.accent.b, ink.accent.a};
  ui::Children titleRow{icon, std::make_shared<ui::SizedBox>(s1 + 1, std::nullopt),
                        std::make_shared<ui::Text>(view.heading().value_or(""), title)};
  auto titleLine = std::make_shared<ui::Row>(titleRow);
  titleLine->mainAxisSize = ui::MainAxisSize::min;
  ui::Children line{titleLine};
  if (swappable) {
    ui::TextStyle link = title;
    link.color = ink.accent;
    link.underline = true;
    line.push_back(std::make_shared<ui::SizedBox>(s3, std::nullopt));
    line.push_back(std::make_shared<ui::Text>(core::Words::instance().say(view.word()), link));
  }
  auto head = std::make_shared<ui::Row>(line);
  head->mainAxisSize = ui::MainAxisSize::min;
  ui::Children column{head};
  if (auto other = view.card()) {
    ui::TextStyle body = ink.text("sm", ink.ink3);
    body.size *= k;
    body.height = 1.35;
    column.push_back(std::make_shared<ui::SizedBox>(std::nullopt, s1));
    column.push_back(std::make_shared<ui::Text>(*other, body));
  }
  auto stack = std::make_shared<ui::Column>(column);
  stack->mainAxisSize = ui::MainAxisSize::min;
  stack->crossAxisAlignment = ui::CrossAxisAlignment::start;
  ui::BoxDecoration box;
  box.fill = ink.paper;
  box.borderColor = ink.rule;
  box.borderWidth = 1;
  box.radius = ui::Radius{14.4, 14.4, 5.6, 5.6};
  const ShownView shown = view;
  const std::optional<std::string> other = view.card();
  auto press = std::make_shared<vendrel::VendrelPressable>(
      [box, stack, s3, s2](ui::BuildContext&, const vendrel::PressState& s) -> ui::Child {
        ui::Child framed = std::make_shared<ui::DecoratedBox>(
            box, std::make_shared<ui::Padding>(ui::EdgeInsets{s3, s2 - 1, s3, s2 - 1}, stack));
        return s.pressed ? std::make_shared<ui::Opacity>(0.7, framed) : framed;
      });
  if (swappable) press->onTap = [shown] { shown.flip(); };
  if (other) press->onMenu = [&context, other] { copyAndSay(context, *other); };
  press->button = swappable;
  std::string spoken = view.heading().value_or("");
  if (other) spoken += (spoken.empty() ? "" : ": ") + *other;
  press->semanticLabel = spoken;
  press->key = ui::Key("original-card");
  auto limited = std::make_shared<ui::ConstrainedBox>(
      ui::Constraints{0, std::max(0.0, maxWidth - s2), 0, ui::kInfinity}, press);
  return std::make_shared<ui::Padding>(ui::EdgeInsets{mine ? 0 : s2, 0, mine ? s2 : 0, s1 / 2}, limited);
}

std::string OriginalLine::label() const {
  if (view.swapped()) return view.text.noun;
  std::string note = view.heading().value_or("");
  if (!note.empty() && note[0] >= 'A' && note[0] <= 'Z') note[0] = static_cast<char>(note[0] - 'A' + 'a');
  return note;
}

ui::Child OriginalLine::build(ui::BuildContext& context) const {
  const ShellInk ink = ShellInk::of(context);
  ui::TextStyle style = ink.text("sm", ink.ink3);
  style.style = ui::FontStyle::italic;
  style.height = 1.35;
  std::string words;
  if (auto other = view.card()) words = *other + "  ";
  words += "(" + label() + ")";
  auto text =
      std::make_shared<ui::Padding>(ui::EdgeInsets{0, 1, 0, 0}, std::make_shared<ui::Text>(words, style));
  const ShownView shown = view;
  auto press = std::make_shared<vendrel::VendrelPressable>(
      [text](ui::BuildContext&, const vendrel::PressState&) -> ui::Child { return text; });
  if (view.text.original && !view.text.busy) press->onTap = [shown] { shown.flip(); };
  if (auto other = view.card()) press->onMenu = [&context, other] { copyAndSay(context, *other); };
  press->button = view.text.original && !view.text.busy;
  press->semanticLabel = words;
  return press;
}

std::vector<core::Choice> translateChoices(ui::BuildContext&, const std::optional<MessageFacts>&) {
  // The translator comes with the plugin registry; without it there is nothing to offer.
  return {};
}

}  // namespace doviridaz

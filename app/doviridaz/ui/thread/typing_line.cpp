#include "app/doviridaz/ui/thread/typing_line.h"

#include <algorithm>

#include "app/core/state/notifier.h"
#include "app/doviridaz/typing/typing.h"
#include "app/doviridaz/ui/parts/typing_dots_view.h"
#include "engine/ui/animation.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;

namespace {

constexpr int kChangeMs = 260;

class TypingLineState : public ui::State<TypingLine> {
 public:
  void initState() override {
    listening_ = store().listen([this] { setState(); });
  }

  void didUpdateComponent(const TypingLine& old) override {
    if (old.typing != component().typing) listening_ = store().listen([this] { setState(); });
  }

  void dispose() override {
    listening_.cancel();
    if (shown_) shown_->stop();
    shown_.reset();
  }

  ui::Child build(ui::BuildContext& context) override {
    if (!shown_) {
      shown_ = std::make_unique<ui::AnimationController>(root().scheduler(), ui::ms(kChangeMs));
      shown_->addListener([this] { setState(); });
    }
    const std::vector<std::string> typers = typersNow();
    if (!typers.empty()) {
      std::vector<std::string> names;
      for (const auto& id : typers)
        names.push_back(component().nameOf ? component().nameOf(id) : id);
      words_ = typingWords(names);
    }
    const double target = typers.empty() ? 0 : 1;
    if (target != aim_) {
      aim_ = target;
      shown_->animateTo(target, ui::ms(kChangeMs), ui::Curve(0.33, 1, 0.68, 1));
    }
    const double v = shown_->value();
    if (v <= 0 && typers.empty()) return std::make_shared<ui::SizedBox>(ui::kInfinity, 0.0);

    const auto& tokens = vendrel::VendrelTheme::of(context);
    const ui::Color ink3 = vendrel::toUi(tokens.color("app-ink-3"));
    ui::TextStyle style;
    style.size = tokens.fontSize("xs");
    style.color = ink3;
    auto words = std::make_shared<ui::Text>(words_, style);
    words->options.maxLines = 1;
    words->options.ellipsis = true;
    auto row = std::make_shared<ui::Row>(ui::Children{
        std::make_shared<TypingDots>(ink3), std::make_shared<ui::SizedBox>(tokens.space(1) + 2, 0.0),
        std::make_shared<ui::Flexible>(ui::keyed(ui::Key("typing-words"), words))});
    row->mainAxisSize = ui::MainAxisSize::min;
    row->crossAxisAlignment = ui::CrossAxisAlignment::center;
    // The row itself is hidden; a live region in its place announces each change of the words.
    ui::SemanticsProperties live;
    live.label = words_;
    live.liveRegion = ui::LiveRegion::polite;
    ui::Child content = std::make_shared<ui::Semantics>(live, std::make_shared<ui::ExcludeSemantics>(row));
    content =
        std::make_shared<ui::Padding>(ui::EdgeInsets{tokens.space(1), 0, tokens.space(1), tokens.space(1)},
                                      std::make_shared<ui::Align>(ui::Alignment{-1, 0}, content));
    auto grown = std::make_shared<ui::Align>(ui::Alignment{-1, 1}, std::make_shared<ui::Opacity>(v, content));
    grown->heightFactor = v;
    return ui::keyed(ui::Key("typing-line"), std::make_shared<ui::ClipRRect>(ui::Radius::all(0), grown));
  }

 private:
  Typing& store() const { return component().typing ? *component().typing : Typing::instance(); }

  std::vector<std::string> typersNow() const {
    std::vector<std::string> out = store().inChat(component().chat);
    if (component().self) out.erase(std::remove(out.begin(), out.end(), *component().self), out.end());
    return out;
  }

  core::Notifier::Listening listening_;
  std::unique_ptr<ui::AnimationController> shown_;
  double aim_ = 0;
  std::string words_;
};

}  // namespace

std::unique_ptr<ui::StateBase> TypingLine::createState() const {
  return std::make_unique<TypingLineState>();
}

}  // namespace doviridaz

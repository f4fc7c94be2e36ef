#include "app/doviridaz/ui/thread/chat_selection.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "app/core/facade/sms.h"
#include "app/doviridaz/ui/thread/span_text.h"
#include "app/settings/kit/app_colors.h"
#include "engine/ui/focus.h"
#include "engine/ui/host.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/recognizers.h"
#include "engine/ui/render_component.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;

namespace {

// Used where no theme tokens are at hand: #4F5BD5 at 40%.
constexpr ui::Color kFallbackSelection{0x4f / 255.0, 0x5b / 255.0, 0xd5 / 255.0, 0.4};

class SelectionScope : public ui::InheritedComponent {
 public:
  SelectionScope(ui::Color color, ui::Child child) : InheritedComponent(std::move(child)), color(color) {}
  bool updateShouldNotify(const InheritedComponent& old) const override {
    return !(static_cast<const SelectionScope&>(old).color == color);
  }
  ui::Color color;
};

// A selectable paragraph on screen now, with the box it takes in the window.
struct Shown {
  ui::Element* element;
  ui::Rect box;
};

class ChatSelectionState : public ui::State<ChatSelection> {
 public:
  ui::Child build(ui::BuildContext& context) override {
    const ChatSelection& c = component();
    core::Sms& facade = c.sms ? *c.sms : core::Sms::instance();
    if (!c.desktop.value_or(facade.remote())) return c.child;
    auto tokens = vendrel::VendrelTheme::maybeOf(context);
    const ui::Color color =
        tokens ? vendrel::toUi(settings::AppColors::textSelection(*tokens)) : kFallbackSelection;
    auto scope = std::make_shared<SelectionScope>(color, c.child);
    auto listener = std::make_shared<ui::Listener>(scope);
    listener->behavior = ui::HitBehavior::translucent;
    listener->onDown = [this](const ui::PointerEvent& e) { pressed(e); };
    listener->onMove = [this](const ui::PointerEvent& e) {
      if (dragging_ && (e.buttons & ui::kPrimaryButton)) extendTo(e.position);
    };
    listener->onUp = [this](const ui::PointerEvent&) { released(); };
    listener->onCancel = [this](const ui::PointerEvent&) { dragging_ = false; };
    auto focus = std::make_shared<ui::Focus>(listener, &node_);
    // It takes the keyboard only once something is selected, so Ctrl+C reaches it; Tab passes it by.
    focus->skipTraversal = true;
    focus->onKey = [this](ui::FocusNode&, const ui::KeyEvent& e) { return key(e); };
    return focus;
  }

 private:
  // Every selectable paragraph laid out below the region, in reading order.
  std::vector<Shown> shown() {
    std::vector<Shown> out;
    std::function<void(ui::Element&)> walk = [&](ui::Element& e) {
      if (auto* re = dynamic_cast<ui::RenderElement*>(&e)) {
        auto* t = dynamic_cast<const SpanText*>(&re->component());
        if (t && t->selectable && re->hasSize()) out.push_back({&e, e.globalRect()});
      }
      e.visitChildren([&](ui::Element& child) {
        if (e.showsChild(child)) walk(child);
      });
    };
    walk(context());
    std::stable_sort(out.begin(), out.end(), [](const Shown& a, const Shown& b) {
      return std::tie(a.box.top, a.box.left) < std::tie(b.box.top, b.box.left);
    });
    return out;
  }

  static const Shown* under(const std::vector<Shown>& all, ui::Offset at) {
    for (const Shown& s : all)
      if (s.box.contains(at)) return &s;
    return nullptr;
  }

  // Where a window point falls in a paragraph: its start when above it, its end when below, else the caret
  // nearest the point on that line.
  static int indexIn(const Shown& s, ui::Offset at) {
    if (at.y < s.box.top) return 0;
    if (at.y >= s.box.bottom()) return SpanText::length(*s.element);
    return SpanText::caretAt(*s.element, at - s.box.topLeft());
  }

  void clear(const std::vector<Shown>& all) {
    for (const Shown& s : all)
      SpanText::select(*s.element, 0, 0);
  }

  // From the anchor to the pointer across every paragraph: one between the two is taken whole, the ones
  // at either end from or up to the point in them.
  // After a double click the selection grows by whole words and keeps the first word.
  void extendTo(ui::Offset at) {
    if (!anchor_) return;
    auto all = shown();
    const Shown* from = byWords_ ? under(all, *anchor_) : nullptr;
    const Shown* to = byWords_ ? under(all, at) : nullptr;
    for (const Shown& s : all) {
      int a = indexIn(s, *anchor_), b = indexIn(s, at);
      int start = std::min(a, b), end = std::max(a, b);
      if (&s == from) {
        start = std::min(start, word_.first);
        end = std::max(end, word_.second);
      }
      if (&s == to) {
        auto w = wordAt(s, at);
        if (b < a || (&s == from && b < word_.first))
          start = std::min(start, w.first);
        else
          end = std::max(end, w.second);
      }
      SpanText::select(*s.element, start, end);
    }
  }

  // Words by the script's own boundaries, as the framework's paragraphs find them.
  static std::pair<int, int> wordAt(const Shown& s, ui::Offset at) {
    ui::Paragraph words(plainOf(*s.element), ui::TextStyle{});
    words.layout(ui::kInfinity);
    return words.wordAt(SpanText::charAt(*s.element, at - s.box.topLeft()));
  }

  void pressed(const ui::PointerEvent& e) {
    if (e.kind != ui::PointerKind::mouse || !(e.buttons & ui::kPrimaryButton)) return;
    const bool again = e.time - lastDown_ <= ui::kDoubleTapTimeout && (e.position - lastAt_).distance() < 4;
    clicks_ = again ? clicks_ + 1 : 1;
    lastDown_ = e.time;
    lastAt_ = e.position;
    auto all = shown();
    const Shown* on = under(all, e.position);
    if ((e.modifiers & ui::kShift) && anchor_) {
      dragging_ = true;
      extendTo(e.position);
      return;
    }
    clear(all);
    dragging_ = false;
    anchor_.reset();
    if (!on) return;
    byWords_ = false;
    if (clicks_ == 2) {
      word_ = wordAt(*on, e.position);
      SpanText::select(*on->element, word_.first, word_.second);
      anchor_ = e.position;
      dragging_ = true;
      byWords_ = true;
    } else if (clicks_ >= 3) {
      SpanText::select(*on->element, 0, SpanText::length(*on->element));
    } else {
      anchor_ = e.position;
      dragging_ = true;
    }
  }

  void released() {
    dragging_ = false;
    if (!selectedText().empty()) node_.requestFocus();
  }

  static std::string plainOf(ui::Element& e) { return static_cast<const SpanText&>(e.component()).plain(); }

  // What is selected, paragraph after paragraph, one line each.
  std::string selectedText() {
    std::string out;
    bool first = true;
    for (const Shown& s : shown()) {
      auto [from, to] = SpanText::selection(*s.element);
      if (from >= to) continue;
      out += (first ? "" : "\n") + plainOf(*s.element).substr(from, to - from);
      first = false;
    }
    return out;
  }

  ui::KeyResult key(const ui::KeyEvent& e) {
    if (e.type != ui::KeyType::down) return ui::KeyResult::ignored;
    const bool ctrl = e.modifiers & ui::kControl;
    const bool copy =
        (ctrl && (e.key == ui::keys::c || e.key == 0x43)) || (ctrl && e.key == 0xff63);  // Insert
    if (copy) {
      std::string text = selectedText();
      if (text.empty()) return ui::KeyResult::ignored;
      root().host().setClipboardText(text);
      return ui::KeyResult::handled;
    }
    if (e.key == ui::keys::escape && !selectedText().empty()) {
      clear(shown());
      anchor_.reset();
      return ui::KeyResult::handled;
    }
    return ui::KeyResult::ignored;
  }

  ui::FocusNode node_{"ChatSelection"};
  std::optional<ui::Offset> anchor_;
  bool dragging_ = false;
  bool byWords_ = false;
  std::pair<int, int> word_;  // the double-clicked word, in the paragraph under the anchor
  int clicks_ = 0;
  ui::Micros lastDown_ = -1'000'000'000;
  ui::Offset lastAt_;
};

}  // namespace

std::unique_ptr<ui::StateBase> ChatSelection::createState() const {
  return std::make_unique<ChatSelectionState>();
}

std::optional<ChatSelectionLook> ChatSelectionLook::of(ui::BuildContext& context) {
  auto* scope = context.dependOn<SelectionScope>();
  if (!scope) return std::nullopt;
  return ChatSelectionLook{scope->color};
}

}  // namespace doviridaz

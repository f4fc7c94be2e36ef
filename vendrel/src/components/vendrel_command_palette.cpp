#include "vendrel/src/components/vendrel_command_palette.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>

#include "engine/ui/animation.h"
#include "engine/ui/focus.h"
#include "engine/ui/image_filters.h"
#include "engine/ui/layout.h"
#include "engine/ui/lazy_list.h"
#include "engine/ui/overlay.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/semantics.h"
#include "engine/ui/snapshot.h"
#include "engine/ui/tap_region.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/exact_lines.h"
#include "vendrel/src/components/kit_box_painter.h"
#include "vendrel/src/components/kit_text.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/saturation.h"
#include "vendrel/src/components/spring_motion.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_kbd.h"
#include "vendrel/src/components/vendrel_locale.h"
#include "vendrel/src/components/vendrel_root_scope.h"
#include "vendrel/src/components/vendrel_search_field.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace vendrel {
namespace {

constexpr ui::Micros kFade = 150'000;
constexpr double kSpringTolerance = 0.01;
// How far the panel drops in and how much it grows while it appears.
constexpr double kEntryDrop = 8;
constexpr double kEntryShrink = 0.03;

// Takes the height its content needs, or all it is given when that is less.
class ShrinkToHeight : public ui::RenderComponent {
 public:
  ShrinkToHeight(double content, std::function<void(double)> onHeight, ui::Child child)
      : RenderComponent({std::move(child)}), content(content), onHeight(std::move(onHeight)) {}
  double content;
  std::function<void(double)> onHeight;
  ui::Size layout(ui::RenderElement& self, const ui::Constraints& c) const override {
    double h = std::clamp(content, c.minHeight, c.maxHeight);
    double w = c.hasBoundedWidth() ? c.maxWidth : c.minWidth;
    if (self.childCount() > 0) self.child(0).layout(ui::Constraints::tight({w, h}));
    if (onHeight) onHeight(h);
    return {w, h};
  }
};

std::string upper(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// A line of text with the pieces that match the query drawn in the match colour and weight.
ui::Child highlighted(const std::string& text, const std::string& query, const ui::TextStyle& base,
                      const ui::TextStyle& match) {
  std::vector<CommandSegment> segments = highlightSegments(text, query);
  if (segments.size() == 1 && !segments[0].match) {
    // Nothing to mark: one text that ends in an ellipsis when it runs out of room.
    auto whole = make<ui::Text>(text, base);
    whole->options.singleLine = true;
    whole->options.ellipsis = true;
    return whole;
  }
  ui::Children pieces;
  for (const CommandSegment& s : segments) {
    if (s.text.empty()) continue;
    auto piece = make<ui::Text>(s.text, s.match ? match : base);
    piece->options.singleLine = true;
    pieces.push_back(piece);
  }
  auto row = make<ui::Row>(pieces);
  row->mainAxisSize = ui::MainAxisSize::min;
  return row;
}

struct Item {
  bool heading = false;
  std::string label;
  int match = -1;
};

class PaletteState : public ui::State<VendrelCommandPalette> {
 public:
  void initState() override {
    fade_ = std::make_unique<ui::AnimationController>(root().scheduler(), kFade);
    fade_->addListener([this] { refresh(); });
    fade_->addStatusListener([this](ui::AnimationStatus status) {
      if (status == ui::AnimationStatus::completed) letBehindGo();
    });
    spring_ = std::make_unique<SpringMotion>(root().scheduler(), 0, [this] { refresh(); });
    char id[8];
    std::snprintf(id, sizeof id, "%05x",
                  static_cast<unsigned>((reinterpret_cast<std::uintptr_t>(this) >> 4) & 0xfffff));
    listId_ = std::string("vendrel-command-palette-") + id;
    rematch();
  }
  void didChangeDependencies() override {
    if (started_) return;
    started_ = true;
    if (component().open) opened();
  }
  void didUpdateComponent(const VendrelCommandPalette& old) override {
    if (old.commands != component().commands) rematch();
    if (!old.open && component().open) opened();
    if (old.open && !component().open) closed();
  }
  void dispose() override {
    unwatch();
    behind_.reset();
    fade_.reset();
    spring_.reset();
  }

  ui::Child build(ui::BuildContext&) override {
    return make<ui::OverlayPortal>(
        portal_, [this](ui::BuildContext&) { return layer(); }, make<ui::SizedBox>(0.0, 0.0));
  }

 private:
  // ---- Ranking and the cursor

  void rematch() {
    matches_ = matchCommands(component().commands, query_);
    groups_ = groupCommands(matches_);
    std::map<std::string, ui::GlobalKey> next;
    rowKeys_.clear();
    for (const CommandMatch& m : matches_) {
      auto old = keyMap_.find(m.command.id);
      bool fresh = old == keyMap_.end() || next.count(m.command.id);
      ui::GlobalKey key = fresh ? ui::GlobalKey("palette row " + m.command.id) : old->second;
      if (!next.count(m.command.id)) next.emplace(m.command.id, key);
      rowKeys_.push_back(key);
    }
    keyMap_ = std::move(next);
    items_.clear();
    for (const CommandGroup& g : groups_) {
      if (!g.label.empty()) items_.push_back({true, g.label, -1});
      for (const CommandMatch& m : g.matches)
        items_.push_back({false, "", m.index});
    }
    cursor_ = firstCommandCursor(matches_);
  }

  void setQuery(const std::string& text) {
    if (text == query_) return;
    setState([this, text] {
      query_ = text;
      rematch();
    });
  }

  void setCursor(int index, bool reveal) {
    if (index != cursor_) setState([this, index] { cursor_ = index; });
    if (!reveal) return;
    std::weak_ptr<int> alive = life();
    root().addPostFrameCallback([this, alive] {
      if (!alive.expired() && mounted() && component().open) revealCursor();
    });
    root().scheduleFrame();
  }

  void revealCursor() {
    if (cursor_ < 0 || cursor_ >= static_cast<int>(matches_.size())) return;
    int item = 0;
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].match == cursor_) item = static_cast<int>(i);
    int first = list_.firstVisible(), last = list_.lastVisible();
    if (first < 0) return;
    // The heading just above the first row comes into view with it.
    if (item <= first)
      list_.jumpTo(item > 0 && items_[item - 1].heading ? item - 1 : item, 0);
    else if (item >= last)
      list_.jumpTo(item, std::max(0.0, listHeight_ - rowHeight_));
  }

  int indexOf(const std::string& id) const {
    for (const CommandMatch& m : matches_)
      if (m.command.id == id) return m.index;
    return -1;
  }

  void run(int index) {
    if (index < 0 || index >= static_cast<int>(matches_.size())) return;
    std::string id = matches_[index].command.id;
    auto close = component().onOpenChange;
    auto onRun = component().onRun;
    if (close) close(false);
    if (onRun) onRun(id);
  }

  void requestClose() {
    auto close = component().onOpenChange;
    if (close) close(false);
  }

  ui::KeyResult fieldKey(const ui::KeyEvent& e) {
    switch (e.key) {
      case ui::keys::down:
        setCursor(moveCommandCursor(matches_, cursor_, 1), true);
        return ui::KeyResult::handled;
      case ui::keys::up:
        setCursor(moveCommandCursor(matches_, cursor_, -1), true);
        return ui::KeyResult::handled;
      case ui::keys::home:
        setCursor(firstCommandCursor(matches_), true);
        return ui::KeyResult::handled;
      case ui::keys::end:
        setCursor(moveCommandCursor(matches_, 0, -1), true);
        return ui::KeyResult::handled;
      case ui::keys::enter:
      case ui::keys::kpEnter:
        run(cursor_);
        return ui::KeyResult::handled;
      default:
        return ui::KeyResult::ignored;
    }
  }

  // ---- Opening and closing

  void opened() {
    query_.clear();
    rematch();
    mousePressed_ = false;
    if (ui::FocusNode* had = root().focus().primaryFocus()) {
      previousFocus_ = had;
      previousLife_ = had->life();
    }
    if (tokens() && tokens()->reducedMotion()) {
      fade_->setValue(1);
      spring_->jumpTo(1);
    } else {
      fade_->setValue(0);
      fade_->forward();
      spring_->jumpTo(0);
      spring_->springTo(1, Spring::snappy, kSpringTolerance);
    }
    portal_.show();
    watch();
    focusQueryAfterFrame(3);
    if (!(tokens() && tokens()->reducedMotion())) takeBehindAfterFrame();
  }

  // During the opening fade the backdrop is one blurred picture of what lies behind, taken at half the
  // pixel ratio after the first frame, instead of blurring the live window on every frame of the fade.
  void takeBehindAfterFrame() {
    std::weak_ptr<int> alive = life();
    root().addPostFrameCallback([this, alive] {
      if (!alive.expired() && mounted()) takeBehind();
    });
    root().scheduleFrame();
  }

  void takeBehind() {
    if (!component().open || !portal_.isShowing() || fade_->value() >= 1) return;
    std::shared_ptr<const Tokens> t = tokens();
    ui::OverlayState* overlay = ui::Overlay::of(context(), true);
    if (!t || !overlay) return;
    double ratio = root().media().devicePixelRatio / 2;
    std::shared_ptr<cairo_surface_t> image = ui::snapshot(overlay->context(), ratio);
    if (!image) return;
    double sigma = t->len("vendrel-blur-sm") * ratio;
    ui::gaussianBlur(image.get(), sigma, sigma);
    setState([&] { behind_ = std::move(image); });
  }

  // The picture goes once the live blur takes over; a frame still drawing it keeps its own reference.
  void letBehindGo() {
    if (!behind_) return;
    behind_.reset();
    if (mounted()) setState();
  }

  // The field is built in the overlay a frame or two after opening; ask again until it is there.
  void focusQueryAfterFrame(int tries) {
    std::weak_ptr<int> alive = life();
    root().addPostFrameCallback([this, alive, tries] {
      if (alive.expired() || !mounted() || !component().open) return;
      if (!queryNode_.hasPrimaryFocus()) queryNode_.requestFocus();
      if (!queryNode_.hasPrimaryFocus() && tries > 1) focusQueryAfterFrame(tries - 1);
    });
    root().scheduleFrame();
  }

  void closed() {
    letBehindGo();
    fade_->stop();
    spring_->stop();
    unwatch();
    portal_.hide();
    ui::FocusNode* back = previousLife_.expired() ? nullptr : previousFocus_;
    previousFocus_ = nullptr;
    ui::FocusNode* now = root().focus().primaryFocus();
    bool inPanel = now && (now == &scopeNode_ || now == &queryNode_ || inScope(now));
    if (back && (!now || inPanel) && back->attached() && back->canRequestFocus)
      back->requestFocus();
    else if (inPanel)
      root().focus().focus(nullptr);
  }

  bool inScope(ui::FocusNode* node) const {
    for (ui::FocusNode* n = node; n; n = n->parent())
      if (n == &scopeNode_) return true;
    return false;
  }

  void watch() {
    if (backListener_) return;
    backListener_ = root().addBackListener([this] {
      if (!mounted() || !component().open) return false;
      requestClose();
      return true;
    });
    keyHandler_ = root().focus().addGlobalKeyHandler([this](const ui::KeyEvent& e) {
      if (!mounted() || !component().open || e.type == ui::KeyType::up) return false;
      if (e.key == ui::keys::escape) {
        requestClose();
        return true;
      }
      bool tab = e.key == ui::keys::tab || e.key == ui::keys::isoLeftTab;
      ui::FocusNode* now = root().focus().primaryFocus();
      if (tab && (!now || now == &scopeNode_ || !inScope(now))) {
        queryNode_.requestFocus();
        return true;
      }
      return false;
    });
  }
  void unwatch() {
    if (backListener_) root().removeBackListener(backListener_);
    if (keyHandler_) root().focus().removeGlobalKeyHandler(keyHandler_);
    backListener_ = keyHandler_ = 0;
  }

  void refresh() {
    if (mounted()) setState();
  }

  std::shared_ptr<const Tokens> tokens() { return mounted() ? rootTokensAt(context()) : nullptr; }

  // ---- The layer

  ui::Child layer() {
    std::shared_ptr<const Tokens> rootTokens = tokens();
    if (!rootTokens || !component().open) return make<ui::SizedBox>(0.0, 0.0);
    const Tokens& t = *rootTokens;
    std::string language = VendrelLocale::languageOf(context());
    bool rtl = VendrelDirectionality::isRightToLeft(context());
    const ui::MediaData& media = root().media();
    double viewport = std::max(0.0, media.size.height - media.padding.bottom);
    double f = std::clamp(ui::Curve::easeOut().transform(std::clamp(fade_->value(), 0.0, 1.0)), 0.0, 1.0);
    double s = spring_->value();
    double p = std::clamp(s, 0.0, 1.0) * f;

    ui::Color overlay = toUi(t.color("vendrel-overlay"));
    auto dim = make<ui::ColoredBox>(overlay.withAlpha(overlay.a * f));
    ui::Child under;
    if (behind_ && f < 1) {
      std::shared_ptr<cairo_surface_t> picture = behind_;
      under = ui::keyed(ui::Key("vendrel-palette-behind"),
                        make<ui::CustomPaint>(
                            [picture, f](ui::Canvas& canvas, ui::Size size) {
                              canvas.drawImage(picture.get(), {0, 0, size.width, size.height}, f);
                            },
                            make<ui::SizedBox>(std::numeric_limits<double>::infinity(),
                                               std::numeric_limits<double>::infinity())));
    } else {
      under = make<GlassBackdrop>(t.len("vendrel-blur-sm"), 1, 0, f);
    }
    ui::GestureCallbacks outside;
    outside.onTap = [this] { requestClose(); };
    auto backdrop = make<ui::ExcludeSemantics>(make<ui::GestureDetector>(
        outside, make<ui::Stack>(ui::Children{ui::Positioned::fill(under), ui::Positioned::fill(dim)}),
        ui::HitBehavior::opaque));

    double maxWidth = t.lenOf(VendrelCommandPalette::widthOf(component().size));
    double maxHeight = std::min(t.lenOf("28rem"), 0.7 * viewport);
    ui::Child panel = panelOf(t, p, language, maxHeight);
    ui::Matrix motion = ui::Matrix::scaling(1 - (1 - s) * kEntryShrink, 1 - (1 - s) * kEntryShrink)
                            .then(ui::Matrix::translation({0, -kEntryDrop * (1 - s)}));
    ui::Child placed = make<ui::ConstrainedBox>(ui::Constraints{0, maxWidth, 0, maxHeight},
                                                make<ui::Transform>(motion, panel));
    auto top = make<ui::Align>(ui::Alignment{0, -1}, placed);
    ui::EdgeInsets inset{t.space(6), 0.12 * viewport, t.space(6), media.padding.bottom + t.space(6)};
    auto stack = make<ui::Stack>(
        ui::Children{ui::Positioned::fill(backdrop), ui::Positioned::fill(make<ui::Padding>(inset, top))});
    stack->fit = ui::StackFit::expand;
    ui::Child tree = make<TokensScope>(rootTokens, stack);
    tree = make<VendrelLocale>(language, tree);
    // While open, a screen reader reaches the palette and nothing behind it.
    return make<ui::BlockSemantics>(make<VendrelDirectionality>(rtl, tree));
  }

  ui::Child panelOf(const Tokens& t, double p, const std::string& language, double maxHeight) {
    double hairline = t.len("vendrel-hairline");
    double radius = t.radius("2xl");
    auto scale = [p](ui::Color c) { return c.withAlpha(c.a * p); };
    KitBoxPainter under;
    under.radius = radius;
    under.fill = scale(toUi(saturated(t.color("vendrel-overlay"), t.len("vendrel-glass-saturate"))));
    KitBoxPainter glass;
    glass.radius = radius;
    glass.fill = scale(toUi(t.color("vendrel-glass-thick")));
    glass.border = scale(toUi(t.color("vendrel-glass-border")));
    glass.borderWidth = hairline;
    for (const BoxShadow& sh : t.shadow("vendrel-shadow-5")) {
      ui::BoxShadow b = toUi(sh);
      b.color = scale(b.color);
      glass.shadows.push_back(b);
    }
    glass.inset = scale(toUi(t.color("vendrel-glass-highlight")));
    glass.insetWidth = hairline;
    glass.insetInside = true;

    ui::TextStyle base = toUi(kitFont(t, t.color("vendrel-text"), 16));
    std::string label = VendrelCommandPalette::labelIn(language);
    ui::Child column = content(t, label, maxHeight);
    auto scope = make<ui::Focus>(column, &scopeNode_);
    scope->onKey = [](ui::FocusNode&, const ui::KeyEvent&) { return ui::KeyResult::ignored; };
    auto absorb = make<ui::Listener>(scope);
    absorb->behavior = ui::HitBehavior::opaque;
    // Pressing the panel is not pressing outside its query field.
    auto region = make<ui::TapRegion>(absorb);
    region->group = ui::TapRegion::kEditableText;
    ui::SemanticsProperties dialog;
    dialog.role = ui::SemanticsRole::dialog;
    dialog.label = label;
    dialog.container = true;
    auto body = make<ui::Semantics>(
        dialog, make<VendrelDefaultTextStyle>(base, make<VendrelTextInk>(t.color("vendrel-text"), region)));
    auto painted = make<ui::CustomPaint>(
        [under, glass](ui::Canvas& canvas, ui::Size size) {
          under.paint(canvas, size);
          glass.paint(canvas, size);
        },
        make<ui::Opacity>(p, body));
    return painted;
  }

  ui::Child content(const Tokens& t, const std::string& label, double) {
    double hairline = t.len("vendrel-hairline");
    auto field = make<VendrelSearchField>();
    field->value = query_;
    field->onChanged = [this](const std::string& text) { setQuery(text); };
    field->placeholder = component().placeholder;
    field->focusNode = &queryNode_;
    field->onKey = [this](const ui::KeyEvent& e) { return fieldKey(e); };
    field->onSubmitted = [this](const std::string&) { run(cursor_); };
    field->onEditingComplete = [] {};
    field->semanticLabel = label;
    field->semanticExpanded = true;
    if (!matches_.empty()) field->semanticControl = listId_;

    ui::Child middle;
    if (matches_.empty()) {
      ui::TextStyle emptyStyle = toUi(t.text("sm", t.color("vendrel-text-subtle")));
      ui::Child shown =
          component().empty ? styledLabel(component().empty, emptyStyle) : make<ui::SizedBox>(0.0, 0.0);
      middle = make<ui::Padding>(ui::EdgeInsets::symmetric(t.space(3), t.space(6)), make<ui::Center>(shown));
    } else {
      middle = make<ui::Flexible>(list(t, label));
    }
    ui::BoxDecoration rule;
    rule.fill = ui::Brush{toUi(t.color("vendrel-border"))};
    ui::TextStyle hintStyle = toUi(t.text("xs", t.color("vendrel-text-subtle")));
    ui::Child hint =
        component().hint ? styledLabel(component().hint, hintStyle) : make<ui::SizedBox>(0.0, 0.0);
    auto footerColumn = make<ui::Column>(ui::Children{
        make<ui::SizedBox>(std::nullopt, hairline, make<ui::DecoratedBox>(rule)),
        make<ui::Padding>(ui::EdgeInsets{t.space(3), t.space(2) + hairline, t.space(3), t.space(1)},
                          make<ui::Align>(ui::Alignment{-1, 0}, hint))});
    footerColumn->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    footerColumn->mainAxisSize = ui::MainAxisSize::min;

    auto column = make<ui::Column>(ui::Children{field, make<ui::SizedBox>(std::nullopt, t.space(2)), middle,
                                                make<ui::SizedBox>(std::nullopt, t.space(2)), footerColumn});
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    return make<ui::Padding>(ui::EdgeInsets::all(hairline + t.space(2)), column);
  }

  ui::Child list(const Tokens& t, const std::string& label) {
    double rowFont = t.fontSize("sm");
    ui::TextStyle rowStyle = toUi(kitFont(t, t.color("vendrel-text"), rowFont));
    double headingSize = t.len("vendrel-font-size-xs");
    TextStyle headingTokens =
        kitFont(t, t.color("vendrel-text-subtle"), headingSize, "medium", 0.04 * headingSize);
    ui::TextStyle headingStyle = toUi(headingTokens);
    ui::Paragraph rowProbe("Xg", rowStyle);
    rowProbe.layout(ui::kInfinity);
    bool anyShortcut = std::any_of(matches_.begin(), matches_.end(), [](const CommandMatch& m) {
      return m.command.shortcut && !m.command.shortcut->empty();
    });
    double a = 0.8 * rowFont;
    double capHeight = 1.5 * a + t.len("vendrel-hairline") + 2;
    rowHeight_ = 2 * t.space(2) + std::max(rowProbe.height(), anyShortcut ? capHeight : 0.0);
    ui::Paragraph headingProbe("XG", headingStyle);
    headingProbe.layout(ui::kInfinity);
    double headingLine = headingTokens.height ? *headingTokens.height * headingSize : headingProbe.height();
    double headingHeight = t.space(2) + t.space(1) + headingLine;
    double total = 0;
    for (const Item& item : items_)
      total += item.heading ? headingHeight : rowHeight_;

    double pixelRatio = t.css().textDpr;
    auto builder = [=, this](int index) -> ui::Child {
      const Item& item = items_[index];
      if (item.heading) {
        auto text = make<ui::Text>(upper(item.label), headingStyle);
        text->options.singleLine = true;
        ui::Child lines = ExactLines::of(text, headingTokens, pixelRatio);
        return make<ui::ExcludeSemantics>(make<ui::SizedBox>(
            std::nullopt, headingHeight,
            make<ui::Padding>(ui::EdgeInsets{t.space(3), t.space(2), t.space(3), t.space(1)},
                              make<ui::Align>(ui::Alignment{-1, 0}, lines))));
      }
      return row(item.match, rowStyle);
    };
    auto lazy = make<ui::LazyList>(
        list_, std::vector<ui::Sliver>{ui::Sliver::list(static_cast<int>(items_.size()), builder)});
    ui::SemanticsProperties props;
    props.role = ui::SemanticsRole::list;
    props.container = true;
    props.label = label;
    props.identifier = listId_;
    return make<ui::Semantics>(props, make<ShrinkToHeight>(
                                          total, [this](double h) { listHeight_ = h; }, lazy));
  }

  ui::Child row(int index, const ui::TextStyle& rowStyle) {
    const CommandMatch& m = matches_[index];
    bool current = index == cursor_;
    std::shared_ptr<const Tokens> rootTokens = tokens();
    const Tokens& t = *rootTokens;
    ui::TextStyle subtle = rowStyle;
    subtle.color = toUi(t.color("vendrel-text-subtle"));
    ui::TextStyle matchStyle = rowStyle;
    matchStyle.color = toUi(t.color(current ? "vendrel-accent-solid" : "vendrel-accent-text"));
    matchStyle.weight = t.weight("semibold");
    matchStyle.variations = {{"wght", t.len("vendrel-font-weight-semibold")}};
    ui::TextStyle subtleMatch = matchStyle;

    ui::Children line;
    ui::Children main;
    if (m.keyword) {
      main.push_back(highlighted(*m.keyword, query_, subtle, subtleMatch));
      auto dot = make<ui::Text>(" \u00b7 ", subtle);
      dot->options.singleLine = true;
      main.push_back(dot);
      main.push_back(highlighted(m.command.title, query_, subtle, subtleMatch));
    } else {
      main.push_back(highlighted(m.command.title, query_, rowStyle, matchStyle));
    }
    ui::Child mainText = main.front();
    if (main.size() > 1) {
      auto mainRow = make<ui::Row>(main);
      mainRow->mainAxisSize = ui::MainAxisSize::min;
      mainText = mainRow;
    }
    auto clipped = make<ui::ClipRRect>(ui::Radius{}, make<ui::Align>(ui::Alignment{-1, 0}, mainText));
    line.push_back(make<ui::Expanded>(clipped));
    if (m.command.hint && !m.command.hint->empty()) {
      ui::TextStyle hintStyle = toUi(kitFont(t, t.color("vendrel-text-subtle"), t.fontSize("xs")));
      auto hint = make<ui::Text>(*m.command.hint, hintStyle);
      hint->options.singleLine = true;
      hint->options.ellipsis = true;
      line.push_back(make<ui::SizedBox>(t.space(3), 0.0));
      line.push_back(make<ui::ConstrainedBox>(ui::Constraints{0, t.lenOf("9rem"), 0, ui::kInfinity}, hint));
    }
    if (m.command.shortcut && !m.command.shortcut->empty()) {
      line.push_back(make<ui::SizedBox>(t.space(3), 0.0));
      line.push_back(
          make<VendrelDefaultTextStyle>(rowStyle, make<VendrelKbd>(make<ui::Text>(*m.command.shortcut))));
    }
    auto lineRow = make<ui::Row>(line);
    ui::BoxDecoration box;
    if (current) box.fill = ui::Brush{toUi(t.color("vendrel-hover"))};
    box.radius = ui::Radius::all(t.radius("md"));
    ui::Child body = make<ui::SizedBox>(
        std::nullopt, rowHeight_,
        make<ui::DecoratedBox>(
            box, make<ui::Padding>(ui::EdgeInsets::symmetric(t.space(3), t.space(2)), lineRow)));
    std::string title = m.command.title;
    // The row is announced by its title once, not piece by piece as it is highlighted.
    ui::Child quiet = make<ui::ExcludeSemantics>(body);
    auto pressable = make<VendrelPressable>([quiet](ui::BuildContext&, const PressState&) { return quiet; });
    // Events may reach a row built for an earlier ranking: they find the row's command by its id.
    std::string id = m.command.id;
    pressable->onTap = [this, id] {
      if (mousePressed_) {
        mousePressed_ = false;
        return;
      }
      int now = indexOf(id);
      if (now < 0) return;
      setCursor(now, false);
      run(now);
    };
    pressable->haptic = HapticKind::light;
    pressable->selected = current;
    pressable->button = true;
    pressable->focusable = true;
    pressable->semanticLabel = title;
    auto down = make<ui::Listener>(pressable);
    down->behavior = ui::HitBehavior::translucent;
    down->onDown = [this, id](const ui::PointerEvent& e) {
      if (e.kind != ui::PointerKind::mouse || !(e.buttons & ui::kPrimaryButton)) return;
      // A click runs as the button goes down; the release that follows must not run it again.
      mousePressed_ = true;
      std::weak_ptr<int> alive = life();
      root().runOutsideFrame([this, alive, id] {
        if (!alive.expired()) run(indexOf(id));
      });
    };
    auto hover = make<ui::MouseRegion>(down);
    hover->opaque = false;
    hover->onEnter = [this, id](const ui::PointerEvent&) {
      int now = indexOf(id);
      if (now >= 0) setCursor(now, false);
    };
    return ui::keyed(rowKeys_[index], make<ui::MergeSemantics>(hover));
  }

  std::unique_ptr<ui::AnimationController> fade_;
  std::unique_ptr<SpringMotion> spring_;
  ui::OverlayPortalController portal_;
  std::shared_ptr<cairo_surface_t> behind_;
  ui::FocusScopeNode scopeNode_{"VendrelCommandPalette"};
  ui::FocusNode queryNode_{"VendrelCommandPalette query"};
  ui::ListController list_;
  std::string listId_;
  std::string query_;
  std::vector<CommandMatch> matches_;
  std::vector<CommandGroup> groups_;
  std::vector<Item> items_;
  std::vector<ui::GlobalKey> rowKeys_;
  std::map<std::string, ui::GlobalKey> keyMap_;
  int cursor_ = -1;
  ui::FocusNode* previousFocus_ = nullptr;
  std::weak_ptr<int> previousLife_;
  bool started_ = false;
  bool mousePressed_ = false;
  int backListener_ = 0, keyHandler_ = 0;
  double rowHeight_ = 0, listHeight_ = 0;
};

}  // namespace

const char* VendrelCommandPalette::widthOf(VendrelCommandPaletteSize size) {
  switch (size) {
    case VendrelCommandPaletteSize::sm:
      return "24rem";
    case VendrelCommandPaletteSize::md:
      return "32rem";
    case VendrelCommandPaletteSize::lg:
      return "42rem";
  }
  return "32rem";
}

std::string VendrelCommandPalette::labelIn(const std::string& languageCode) {
  static const std::map<std::string, std::string> kLabels{
      {"en", "Command palette"}, {"es", "Paleta de comandos"}, {"fr", "Palette de commandes"},
      {"de", "Befehlspalette"},  {"ja", "コマンドパレット"},   {"pt", "Paleta de comandos"},
      {"zh", "命令面板"},        {"ar", "لوحة الأوامر"}};
  return sayIn(kLabels, languageCode);
}

std::string VendrelCommandPalette::hintIn(const std::string& languageCode) {
  static const std::map<std::string, std::string> kHints{
      {"en", "↑↓ to navigate · ↵ to run · esc to close"},
      {"es", "↑↓ para navegar · ↵ para ejecutar · esc para cerrar"},
      {"fr", "↑↓ pour naviguer · ↵ pour exécuter · échap pour fermer"},
      {"de", "↑↓ navigieren · ↵ ausführen · esc schließen"},
      {"ja", "↑↓ 移動 · ↵ 実行 · esc 閉じる"},
      {"pt", "↑↓ para navegar · ↵ para executar · esc para fechar"},
      {"zh", "↑↓ 导航 · ↵ 运行 · esc 关闭"},
      {"ar", "↑↓ للتنقل · ↵ للتنفيذ · esc للإغلاق"}};
  return sayIn(kHints, languageCode);
}

ui::Child VendrelCommandPaletteHint::build(ui::BuildContext& context) const {
  const Tokens& t = VendrelTheme::of(context);
  auto text = make<ui::Text>(VendrelCommandPalette::hintIn(VendrelLocale::languageOf(context)),
                             toUi(t.text("xs", t.color("vendrel-text-subtle"))));
  text->options.singleLine = true;
  text->options.ellipsis = true;
  return text;
}

ui::Child GlassBackdrop::build(ui::BuildContext&) const {
  if (opacity <= 0) return make<ui::SizedBox>(0.0, 0.0);
  auto filter = make<ui::BackdropFilter>(blur * opacity, make<ui::SizedBox>(std::nullopt, std::nullopt));
  double effective = (saturate - 1) * opacity + 1;
  if (effective != 1) filter->matrix = saturateFilter(effective);
  filter->radius = ui::Radius::all(radius);
  return make<ui::ClipRRect>(ui::Radius::all(radius), filter);
}

std::unique_ptr<ui::StateBase> VendrelCommandPalette::createState() const {
  return std::make_unique<PaletteState>();
}

}  // namespace vendrel

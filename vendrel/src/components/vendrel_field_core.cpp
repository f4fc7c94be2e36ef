#include "vendrel/src/components/vendrel_field_core.h"

#include <algorithm>

#include "engine/ui/animation.h"
#include "engine/ui/overlay.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/semantics.h"
#include "engine/ui/tap_region.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/kit_box_painter.h"
#include "vendrel/src/components/kit_text.h"
#include "vendrel/src/components/saturation.h"
#include "vendrel/src/components/text_selection_toolbar.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace vendrel {
namespace {

const char* sizeName(VendrelFieldSize size) {
  switch (size) {
    case VendrelFieldSize::sm:
      return "sm";
    case VendrelFieldSize::md:
      return "md";
    case VendrelFieldSize::lg:
      return "lg";
  }
  return "md";
}

// Animates towards a look; the first look shows at once.
class LookTween : public ui::StatefulComponent {
 public:
  using Builder = std::function<ui::Child(const FieldLook&)>;
  LookTween(FieldLook look, ui::Micros duration, ui::Curve curve, Builder builder)
      : look(look), duration(duration), curve(curve), builder(std::move(builder)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  FieldLook look;
  ui::Micros duration;
  ui::Curve curve;
  Builder builder;
};

class LookTweenState : public ui::State<LookTween> {
 public:
  void initState() override {
    from_ = to_ = component().look;
    controller_ = std::make_unique<ui::AnimationController>(root().scheduler(), 1, 0, 1, 1);
    controller_->addListener([this] {
      if (mounted()) setState();
    });
  }
  void didUpdateComponent(const LookTween&) override {
    if (component().look == to_) return;
    from_ = current();
    to_ = component().look;
    if (component().duration <= 0) {
      controller_->setValue(1);
      return;
    }
    controller_->duration = component().duration;
    controller_->setValue(0);
    controller_->forward();
  }
  void dispose() override { controller_.reset(); }
  ui::Child build(ui::BuildContext&) override { return component().builder(current()); }

 private:
  FieldLook current() const {
    double t = controller_->value();
    return t >= 1 ? to_ : FieldLook::lerp(from_, to_, component().curve.transform(t));
  }
  std::unique_ptr<ui::AnimationController> controller_;
  FieldLook from_, to_;
};

std::unique_ptr<ui::StateBase> LookTween::createState() const {
  return std::make_unique<LookTweenState>();
}

bool causeShowsHandles(ui::SelectionCause cause) {
  switch (cause) {
    case ui::SelectionCause::tap:
    case ui::SelectionCause::doubleTap:
    case ui::SelectionCause::longPress:
    case ui::SelectionCause::drag:
    case ui::SelectionCause::toolbar:
      return true;
    case ui::SelectionCause::secondaryTap:
    case ui::SelectionCause::keyboard:
      return false;
  }
  return false;
}

class FieldCoreState : public ui::State<VendrelFieldCore>, public VendrelFieldHandle {
 public:
  void initState() override {
    const VendrelFieldCore& c = component();
    if (!c.controller)
      ownController_ = std::make_unique<ui::TextEditingController>(c.value.value_or(c.defaultValue));
    listenController();
    given_ = c.focusNode;
    node();
    node().canRequestFocus = !c.disabled;
    if (c.autofocus && !c.disabled) {
      std::weak_ptr<int> alive = life();
      root().addPostFrameCallback([this, alive] {
        if (!alive.expired() && mounted() && !component().disabled) node().requestFocus();
      });
      root().scheduleFrame();
    }
  }

  void didUpdateComponent(const VendrelFieldCore& old) override {
    const VendrelFieldCore& c = component();
    if (old.controller != c.controller) {
      unlistenController(old);
      if (!c.controller) {
        std::string keep = old.controller ? old.controller->text() : std::string{};
        ownController_ = std::make_unique<ui::TextEditingController>(keep);
      } else {
        ownController_.reset();
      }
      listenController();
    }
    // Through the life token: a new node may sit where a freed one was.
    if (given_.get() != c.focusNode || (c.focusNode && !given_.get())) {
      given_ = c.focusNode;
      node();
    }
    node().canRequestFocus = !c.disabled;
    if (c.disabled && node().hasFocus()) node().unfocus();
    if (c.value && *c.value != controller().text()) setText(*c.value);
  }

  void dispose() override {
    unlistenController(component());
    if (ui::FocusNode* n = heard_.get()) n->removeListener(nodeListener_);
    heard_ = {};
    ownController_.reset();
    ownNode_.reset();
  }

  // ---- VendrelFieldHandle

  std::string text() const override { return const_cast<FieldCoreState*>(this)->controller().text(); }
  void setValue(const std::string& text) override {
    if (!mounted()) return;
    if (!component().value) {
      setText(text);
      setState();
    }
    if (component().onChanged) {
      auto changed = component().onChanged;
      changed(text);
    }
  }

  ui::Child build(ui::BuildContext& context) override {
    const VendrelFieldCore& c = component();
    const Tokens& tokens = VendrelTheme::of(context);
    bool rtl = VendrelDirectionality::isRightToLeft(context);
    FieldStatus status{hovered_ && !c.disabled, node().hasFocus() && !c.disabled, c.disabled, false};
    FieldLook look = c.look(tokens, status);
    double radius = tokens.radius("lg");
    double hairline = tokens.len("vendrel-hairline");
    double height = VendrelFieldCore::heightOf(tokens, c.size);
    double fontSize = VendrelFieldCore::fontSizeOf(tokens, c.size);
    ui::TextStyle textStyle = toUi(kitFont(tokens, tokens.color("vendrel-text"), fontSize));
    ui::TextStyle placeholderStyle = toUi(kitFont(tokens, tokens.color("vendrel-text-subtle"), fontSize));

    auto editor = ui::keyed(editorKey_, make<ui::EditableText>(controller(), node(), textStyle));
    editor->cursorColor = textStyle.color;
    editor->selectionColor = status.focused ? toUi(tokens.color("vendrel-selection")) : ui::Color{0, 0, 0, 0};
    editor->readOnly = c.readOnly || c.disabled;
    editor->obscureText = c.obscureText;
    editor->inputConfig = c.input;
    if (c.disabled) editor->inputConfig.autofillHints.reset();
    editor->inputFormatters = c.inputFormatters;
    if (c.maxLength) editor->inputFormatters.push_back(ui::lengthLimitingFormatter(*c.maxLength));
    editor->onChanged = [this](const std::string& text) { userEdit(text); };
    editor->onSubmitted = [this](const std::string& text) {
      auto submitted = component().onSubmitted;
      auto complete = component().onEditingComplete;
      if (submitted) submitted(text);
      if (complete) complete();
    };
    editor->onSelectionChanged = [this](int base, int extent, ui::SelectionCause cause) {
      selectionChanged(base, extent, cause);
    };
    editor->onContextMenu = [this](ui::EditableTextState&) { showToolbar(true); };
    editor->onKeyEvent = c.onKeyEvent;

    // The placeholder's layer stays when it is empty, so the editor keeps its place (and its focus).
    ui::Child hint = make<ui::SizedBox>(0.0, 0.0);
    if (controller().text().empty() && c.placeholder) {
      auto text = make<ui::Text>(*c.placeholder, placeholderStyle);
      text->options.singleLine = true;
      text->options.ellipsis = true;
      hint = text;
    }
    ui::Children layers{make<ui::ExcludeSemantics>(make<ui::IgnorePointer>(true, hint)), editor};
    auto content = make<ui::Stack>(layers);
    content->alignment = {rtl ? 1.0 : -1.0, 0};
    content->clip = true;
    double start = c.leadingInset + hairline, end = c.trailingInset + hairline;
    ui::EdgeInsets padding{rtl ? end : start, 0, rtl ? start : end, 0};
    auto padded = make<ui::Padding>(padding, make<ui::Align>(ui::Alignment{rtl ? 1.0 : -1.0, 0}, content));

    ui::Child box = make<LookTween>(look, toUi(tokens.duration("vendrel-duration-fast")),
                                    toUi(tokens.curve("vendrel-ease-out")),
                                    [padded, radius, hairline](const FieldLook& l) -> ui::Child {
                                      KitBoxPainter painter;
                                      painter.radius = radius;
                                      painter.fill = l.fill;
                                      painter.border = l.border;
                                      painter.borderWidth = hairline;
                                      painter.ring = l.ring;
                                      painter.ringWidth = l.ringWidth;
                                      painter.inset = l.inset;
                                      painter.insetWidth = hairline;
                                      painter.insetInside = true;
                                      return make<KitBox>(painter, padded);
                                    });
    box = make<ui::IgnorePointer>(c.disabled, box);

    auto hover = make<ui::MouseRegion>(box);
    hover->opaque = false;
    hover->cursor = c.disabled ? ui::Cursor::forbidden : ui::Cursor::text;
    hover->onEnter = [this](const ui::PointerEvent&) { setHovered(true); };
    hover->onExit = [this](const ui::PointerEvent&) { setHovered(false); };
    ui::Child dimmed = make<ui::Opacity>(c.disabled ? 0.5 : 1.0, hover);

    ui::SemanticsProperties props;
    props.role = ui::SemanticsRole::textField;
    props.enabled = !c.disabled;
    props.label = c.semanticLabel.value_or("");
    props.hint = c.placeholder.value_or("");
    props.value = c.obscureText ? std::string{} : controller().text();
    props.expanded = c.semanticExpanded;
    props.controls = c.semanticControls;
    props.focusable = !c.disabled;
    props.focused = status.focused;
    if (!c.disabled && !c.readOnly) props.onTap = [this] { tapFromSemantics(); };
    auto semantics = make<ui::Semantics>(props, make<ui::SizedBox>(std::nullopt, height, dimmed));

    ui::Children stack;
    if (look.glass) {
      auto glass = make<ui::BackdropFilter>(tokens.len("vendrel-blur-sm"), nullptr);
      double s = tokens.len("vendrel-glass-saturate");
      if (s != 1) glass->matrix = saturateFilter(s);
      glass->radius = ui::Radius::all(radius);
      stack.push_back(ui::Positioned::fill(make<ui::ClipRRect>(ui::Radius::all(radius), glass)));
    }
    if (look.glass || look.underlay.a > 0 || look.underlayInset.a > 0) {
      KitBoxPainter under;
      under.radius = radius;
      under.fill = look.underlay;
      under.inset = look.underlayInset;
      under.insetWidth = hairline;
      under.insetInside = false;
      stack.push_back(ui::Positioned::fill(make<KitBox>(under, nullptr)));
    }
    stack.push_back(semantics);
    if (c.overlay)
      for (ui::Child& extra : c.overlay(context, *this))
        stack.push_back(extra);
    // The field, its handles and its toolbar count as one for presses: a press anywhere else puts the
    // toolbar away, and the press still reaches what lies under it.
    auto region = make<ui::TapRegion>(make<ui::Stack>(stack));
    region->group = ui::TapRegion::kEditableText;
    region->onTapOutside = [this](const ui::PointerEvent&) { hideToolbarAfterFrame(); };
    ui::Child field = region;

    return make<ui::OverlayPortal>(
        portal_, [this](ui::BuildContext& overlayContext) { return selectionOverlay(overlayContext); },
        field);
  }

 private:
  ui::TextEditingController& controller() {
    return component().controller ? *component().controller : *ownController_;
  }
  // The node handed over, or the field's own when none was or its owner has let it go (until the owner
  // builds again with a new one).
  ui::FocusNode& node() {
    ui::FocusNode* n = given_.get();
    if (!n) {
      if (!ownNode_) ownNode_ = std::make_unique<ui::FocusNode>("VendrelField");
      n = ownNode_.get();
    }
    if (n != heard_.get()) {
      if (ui::FocusNode* old = heard_.get()) old->removeListener(nodeListener_);
      heard_ = n;
      nodeListener_ = n->addListener([this] { focusChanged(); });
      n->canRequestFocus = !component().disabled;
      if (n != ownNode_.get()) ownNode_.reset();
    }
    return *n;
  }
  ui::EditableTextState* editor() { return editorKey_.currentState<ui::EditableTextState>(); }

  void listenController() {
    ui::TextEditingController& ctl = controller();
    controllerLife_ = ctl.life();
    controllerListener_ = ctl.addListener([this] {
      if (!settingText_ && mounted()) setState();
    });
  }
  void unlistenController(const VendrelFieldCore& c) {
    ui::TextEditingController* ctl = c.controller ? c.controller : ownController_.get();
    if (ctl && !controllerLife_.expired()) ctl->removeListener(controllerListener_);
  }

  void setText(const std::string& text) {
    settingText_ = true;
    controller().setValue(text, static_cast<int>(text.size()), static_cast<int>(text.size()));
    settingText_ = false;
  }

  void userEdit(const std::string& text) {
    if (settingText_) return;
    showToolbar(false);
    if (component().onChanged) {
      auto changed = component().onChanged;
      changed(text);
    }
    if (!mounted() || !component().value || revertQueued_) return;
    revertQueued_ = true;
    std::weak_ptr<int> alive = life();
    root().addPostFrameCallback([this, alive] {
      if (alive.expired()) return;
      revertQueued_ = false;
      if (!mounted() || !component().value) return;
      if (*component().value != controller().text()) {
        setText(*component().value);
        setState();
      }
    });
    root().scheduleFrame();
  }

  void focusChanged() {
    if (!mounted()) return;
    bool focus = node().hasFocus();
    if (!focus) {
      showHandles_ = false;
      showToolbar(false);
    }
    setState();
    if (focus != lastReportedFocus_) {
      lastReportedFocus_ = focus;
      if (component().onFocusChange) {
        auto report = component().onFocusChange;
        report(focus);
      }
    }
  }

  void setHovered(bool hovered) {
    if (hovered_ == hovered || !mounted()) return;
    setState([this, hovered] { hovered_ = hovered; });
  }

  void selectionChanged(int base, int extent, ui::SelectionCause cause) {
    const VendrelFieldCore& c = component();
    ui::EditableTextState* e = editor();
    bool show = e && e->lastGestureByTouch() && !c.disabled;
    if (controller().text().empty() && cause != ui::SelectionCause::longPress) show = false;
    if (c.readOnly && base == extent) show = false;
    if (!causeShowsHandles(cause)) show = false;
    if (show != showHandles_) setState([this, show] { showHandles_ = show; });
    bool toolbar = show && (cause == ui::SelectionCause::longPress ||
                            cause == ui::SelectionCause::doubleTap || cause == ui::SelectionCause::toolbar);
    if (cause == ui::SelectionCause::secondaryTap) return;  // the context menu follows
    showToolbar(toolbar);
    refreshOverlay();
  }

  void showToolbar(bool shown) {
    if (shown == toolbarShown_ || !mounted()) {
      syncPortal();
      return;
    }
    setState([this, shown] { toolbarShown_ = shown; });
    syncPortal();
  }

  void syncPortal() {
    bool want = toolbarShown_ || showHandles_;
    if (want && !portal_.isShowing()) portal_.show();
    if (!want && portal_.isShowing()) portal_.hide();
    if (want) refreshOverlay();
  }

  // Geometry is read after the frame lays the editor out; the overlay follows one frame later.
  void refreshOverlay() {
    if (overlayRefreshQueued_) return;
    overlayRefreshQueued_ = true;
    std::weak_ptr<int> alive = life();
    root().addPostFrameCallback([this, alive] {
      if (alive.expired()) return;
      overlayRefreshQueued_ = false;
      if (mounted() && (toolbarShown_ || showHandles_)) setState();
    });
    root().scheduleFrame();
  }

  void tapFromSemantics() {
    ui::TextEditingController& ctl = controller();
    if (ctl.selectionStart() < 0 || ctl.selectionEnd() < 0) {
      int n = static_cast<int>(ctl.text().size());
      ctl.select(n, n);
    }
    node().requestFocus();
  }

  // Built in the window's overlay, outside the theme: it carries the field's token set along.
  ui::Child selectionOverlay(ui::BuildContext&) {
    ui::EditableTextState* e = editor();
    if (!e || !mounted()) return make<ui::SizedBox>(0.0, 0.0);
    std::shared_ptr<const Tokens> tokens = VendrelTheme::maybeOf(context());
    if (!tokens) return make<ui::SizedBox>(0.0, 0.0);
    ui::Children layers;
    if (showHandles_) {
      if (auto g = e->selectionGeometry()) {
        VendrelTextSelectionControls controls(toUi(tokens->color("vendrel-accent-solid")));
        ui::TextEditingController& ctl = controller();
        if (ctl.selectionStart() == ctl.selectionEnd()) {
          layers.push_back(controls.handle(
              SelectionHandleKind::collapsed, g->global(g->start),
              [this](ui::Offset p) { dragHandle(p, true, true); }, [this] { showToolbar(true); },
              [this] { showToolbar(!toolbarShown_); }));
        } else {
          layers.push_back(controls.handle(
              SelectionHandleKind::left, g->global(g->start),
              [this](ui::Offset p) { dragHandle(p, true, false); }, [this] { showToolbar(true); }, nullptr));
          layers.push_back(controls.handle(
              SelectionHandleKind::right, g->global(g->end),
              [this](ui::Offset p) { dragHandle(p, false, false); }, [this] { showToolbar(true); }, nullptr));
        }
      }
    }
    if (toolbarShown_) {
      if (auto anchors = e->contextMenuAnchors())
        layers.push_back(make<VendrelTextSelectionToolbar>(*anchors, e->contextMenuItems()));
    }
    auto stack = make<ui::Stack>(layers);
    stack->fit = ui::StackFit::expand;
    return make<TokensScope>(tokens, stack);
  }

  void hideToolbarAfterFrame() {
    if (!toolbarShown_) return;
    std::weak_ptr<int> alive = life();
    root().runOutsideFrame([this, alive] {
      if (!alive.expired()) showToolbar(false);
    });
  }

  void dragHandle(ui::Offset global, bool startHandle, bool collapsed) {
    ui::EditableTextState* e = editor();
    if (!e) return;
    // The point is the handle's tip, below the line: aim at the line the selection end sits on.
    int index = e->indexAtGlobal(global - ui::Offset{0, VendrelTextSelectionControls::kHandleSize / 2});
    ui::TextEditingController& ctl = controller();
    toolbarShown_ = false;
    if (collapsed)
      e->setSelection(index, index, ui::SelectionCause::drag);
    else if (startHandle)
      e->setSelection(ctl.selectionEnd(), std::min(index, ctl.selectionEnd()), ui::SelectionCause::drag);
    else
      e->setSelection(ctl.selectionStart(), std::max(index, ctl.selectionStart()), ui::SelectionCause::drag);
  }

  std::unique_ptr<ui::TextEditingController> ownController_;
  std::unique_ptr<ui::FocusNode> ownNode_;
  ui::GlobalKey editorKey_{"VendrelField editor"};
  ui::OverlayPortalController portal_;
  std::weak_ptr<int> controllerLife_;
  ui::FocusNodeRef given_, heard_;
  int controllerListener_ = 0, nodeListener_ = 0;
  bool hovered_ = false;
  bool showHandles_ = false;
  bool toolbarShown_ = false;
  bool settingText_ = false;
  bool revertQueued_ = false;
  bool lastReportedFocus_ = false;
  bool overlayRefreshQueued_ = false;
};

}  // namespace

double VendrelFieldCore::heightOf(const Tokens& tokens, VendrelFieldSize size) {
  return tokens.len(std::string("vendrel-control-height-") + sizeName(size));
}

double VendrelFieldCore::fontSizeOf(const Tokens& tokens, VendrelFieldSize size) {
  switch (size) {
    case VendrelFieldSize::sm:
      return tokens.fontSize("xs");
    case VendrelFieldSize::md:
      return tokens.fontSize("sm");
    case VendrelFieldSize::lg:
      return tokens.fontSize("md");
  }
  return tokens.fontSize("sm");
}

namespace {

ui::Child slotContent(ui::Child child, bool passThrough) {
  auto centred = make<ui::Align>(ui::Alignment::center(), std::move(child));
  centred->widthFactor = 1.0;
  if (passThrough) return make<ui::IgnorePointer>(true, centred);
  return centred;
}

}  // namespace

FieldSlot::FieldSlot(std::optional<double> start, std::optional<double> end, bool passThrough,
                     ui::Child child, bool rightToLeft)
    : Positioned(slotContent(std::move(child), passThrough)),
      start(start),
      end(end),
      passThrough(passThrough) {
  top = 0.0;
  bottom = 0.0;
  left = rightToLeft ? end : start;
  right = rightToLeft ? start : end;
}

std::unique_ptr<ui::StateBase> VendrelFieldCore::createState() const {
  return std::make_unique<FieldCoreState>();
}

}  // namespace vendrel

#include "engine/ui/editable_text.h"

#include <glib.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/host.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/semantics.h"
#include "engine/ui/ui_root.h"

namespace engine::ui {
namespace {

// A mouse's second click counts as a double click only this close to the first.
constexpr double kClickSlop = 10;

int prevChar(const std::string& s, int i) {
  if (i <= 0) return 0;
  return static_cast<int>(g_utf8_find_prev_char(s.c_str(), s.c_str() + i) - s.c_str());
}
int nextChar(const std::string& s, int i) {
  if (i >= static_cast<int>(s.size())) return static_cast<int>(s.size());
  return static_cast<int>(g_utf8_next_char(s.c_str() + i) - s.c_str());
}

// An obscured field shows one bullet (three bytes of UTF-8) for each character of its text.
constexpr const char* kBullet = "\u2022";
constexpr int kBulletBytes = 3;
int charCount(const std::string& s, int byteIndex) {
  return static_cast<int>(
      g_utf8_strlen(s.c_str(), std::clamp<int>(byteIndex, 0, static_cast<int>(s.size()))));
}
std::string bullets(const std::string& s) {
  std::string out;
  for (int i = 0, n = charCount(s, static_cast<int>(s.size())); i < n; ++i)
    out += kBullet;
  return out;
}
int byteOfChar(const std::string& s, int chars) {
  int n = charCount(s, static_cast<int>(s.size()));
  return static_cast<int>(g_utf8_offset_to_pointer(s.c_str(), std::clamp(chars, 0, n)) - s.c_str());
}

// UTF-16 runs of a text to byte runs: ends inside a character (half a surrogate pair) go to its start,
// ends past the text to its end, and what is left empty is dropped.
std::vector<TextRun> byteRuns(const std::string& text, const std::vector<StyledRun>& runs) {
  std::vector<int> byteOfUnit;
  for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
    int at = static_cast<int>(p - text.c_str());
    byteOfUnit.push_back(at);
    if (g_utf8_get_char(p) > 0xffff) byteOfUnit.push_back(at);
  }
  byteOfUnit.push_back(static_cast<int>(text.size()));
  const int units = static_cast<int>(byteOfUnit.size()) - 1;
  std::vector<TextRun> out;
  for (const StyledRun& r : runs) {
    int from = byteOfUnit[std::clamp(r.from, 0, units)], to = byteOfUnit[std::clamp(r.to, 0, units)];
    if (from < to) out.push_back({from, to, r.look});
  }
  return out;
}

struct EditableData : RenderData {
  std::unique_ptr<Paragraph> paragraph;
  // How far the text is scrolled inside the field to keep the caret in view.
  Offset scroll;
};

class EditablePainter : public RenderComponent {
 public:
  std::string text;
  TextStyle style;
  std::string preedit;
  std::vector<TextRun> runs;
  int cursor = 0, selStart = 0, selEnd = 0;  // byte indices into the shown text
  std::optional<int> maxLines;
  int minLines = 1;
  bool focused = false;
  Color cursorColor, selectionColor;
  std::function<void(Rect)> onCaret;

  bool singleLine() const { return maxLines == 1; }
  std::unique_ptr<RenderData> createData() const override { return std::make_unique<EditableData>(); }

  Size layout(RenderElement& self, const Constraints& c) const override {
    auto& d = self.data<EditableData>();
    Paragraph::Options o;
    o.singleLine = singleLine();
    d.paragraph = std::make_unique<Paragraph>(text, style, o);
    if (!runs.empty()) d.paragraph->setRuns(runs);
    if (!preedit.empty()) d.paragraph->setPreedit(cursor, preedit);
    d.paragraph->layout(singleLine() || !c.hasBoundedWidth() ? kInfinity : c.maxWidth);
    Paragraph probe("Xg", style);
    probe.layout(kInfinity);
    double lineHeight = probe.height();
    double height = std::max(d.paragraph->height(), std::max(1, minLines) * lineHeight);
    if (maxLines && d.paragraph->lineCount() > *maxLines) height = *maxLines * lineHeight;
    Size size = c.constrain({c.hasBoundedWidth() ? c.maxWidth : d.paragraph->longestLine() + 1, height});
    // Scroll as little as keeps the caret inside.
    Rect caret = d.paragraph->caretAt(cursor + static_cast<int>(preedit.size()));
    Offset& s = d.scroll;
    if (caret.left < s.x) s.x = caret.left;
    if (caret.right() > s.x + size.width) s.x = caret.right() - size.width;
    if (caret.top < s.y) s.y = caret.top;
    if (caret.bottom() > s.y + size.height) s.y = caret.bottom() - size.height;
    s.x = std::clamp(s.x, 0.0, std::max(0.0, d.paragraph->longestLine() + 1 - size.width));
    s.y = std::clamp(s.y, 0.0, std::max(0.0, d.paragraph->height() - size.height));
    return size;
  }

  void paint(RenderElement& self, Canvas& canvas, Offset origin) const override {
    auto& d = self.data<EditableData>();
    if (!d.paragraph) return;
    canvas.save();
    canvas.clipRect(Rect{origin.x, origin.y, self.size().width, self.size().height});
    Offset at = origin - d.scroll;
    if (focused && selEnd > selStart)
      for (const Rect& box : d.paragraph->selectionBoxes(selStart, selEnd))
        canvas.fillRect(box.shift(at), selectionColor);
    canvas.drawParagraph(*d.paragraph, at);
    Rect caret = d.paragraph->caretAt(cursor + static_cast<int>(preedit.size())).shift(at);
    // A selection shows its highlight instead of a caret.
    if (focused && selEnd == selStart) canvas.fillRect(caret, cursorColor);
    canvas.restore();
    if (focused && onCaret) onCaret(caret);
  }
};

class EditableState : public EditableTextState {
 public:
  void initState() override {
    listenController();
    given_ = component().focusNode;
    node();
  }
  void didUpdateComponent(const EditableText& old) override {
    if (old.controller != component().controller) {
      unlistenController(old);
      listenController();
    }
    // Through the life token: a new node may sit where a freed one was.
    if (given_.get() != component().focusNode || !given_.get()) {
      given_ = component().focusNode;
      node();
    }
  }
  void dispose() override {
    unlistenController(component());
    unhear();
    spare_.reset();
  }

  Child build(BuildContext&) override {
    const auto& c = component();
    auto painter = std::make_shared<EditablePainter>();
    painter->text = c.obscureText ? bullets(c.controller->text()) : c.controller->text();
    painter->style = c.style;
    painter->preedit = preedit_;
    if (c.styledRuns && !c.obscureText) painter->runs = byteRuns(c.controller->text(), c.styledRuns());
    painter->cursor = toShown(c.controller->cursor());
    painter->selStart = toShown(c.controller->selectionStart());
    painter->selEnd = toShown(c.controller->selectionEnd());
    painter->maxLines = c.maxLines;
    painter->minLines = c.minLines;
    FocusNode& focusNode = node();
    painter->focused = focusNode.hasFocus();
    painter->cursorColor = c.cursorColor;
    painter->selectionColor = c.selectionColor;
    UiRoot* r = &root();
    painter->onCaret = [r](Rect local) { r->host().setTextInputCaret(local); };
    auto focus = std::make_shared<Focus>(painter, &focusNode);
    focus->onKey = [this](FocusNode&, const KeyEvent& e) {
      if (component().onKeyEvent) {
        auto first = component().onKeyEvent;  // the handler may rebuild this field
        KeyResult r = first(e);
        if (r != KeyResult::ignored) return r;
      }
      return onKey(e);
    };
    GestureCallbacks g;
    g.onTapDown = [this](const TapDetails& t) { pressed(t); };
    g.onTapUp = [this](const TapDetails& t) { released(t); };
    g.onLongPress = [this](const TapDetails& t) { longPressed(t); };
    g.longPressByMouse = false;
    g.onDragStart = [this](const TapDetails& t) { dragStarted(t); };
    g.onDragUpdate = [this](const DragUpdate& u) { dragged(u.localPosition); };
    g.onSecondaryTapDown = [this](const TapDetails& t) { secondaryPressed(t); };
    g.onSecondaryTap = [this] {
      if (component().onContextMenu) component().onContextMenu(*this);
    };
    auto region =
        std::make_shared<MouseRegion>(std::make_shared<GestureDetector>(g, focus, HitBehavior::opaque));
    region->cursor = Cursor::text;
    // Screen readers read the field's text and follow its caret and selection, in characters.
    const std::string& text = c.controller->text();
    TextFieldState spoken;
    spoken.text = painter->text;
    spoken.base = charCount(text, c.controller->base());
    spoken.extent = charCount(text, c.controller->extent());
    spoken.obscured = c.obscureText;
    spoken.readOnly = c.readOnly;
    spoken.multiline = c.maxLines != 1;
    return std::make_shared<EditableSemantics>(std::move(spoken), painter->focused, region);
  }

  // ---- Input method

  void commitText(const std::string& text) override {
    if (component().readOnly) return;
    preedit_.clear();
    replace(text);
  }
  void setPreedit(const std::string& text, int) override {
    if (!component().readOnly) setState([&] { preedit_ = text; });
  }
  void deleteSurrounding(int offsetChars, int countChars) override {
    if (component().readOnly) return;
    auto* ctl = component().controller;
    const std::string& t = ctl->text();
    int start = ctl->cursor();
    for (int i = 0; i > offsetChars; --i)
      start = prevChar(t, start);
    for (int i = 0; i < offsetChars; ++i)
      start = nextChar(t, start);
    int end = start;
    for (int i = 0; i < countChars; ++i)
      end = nextChar(t, end);
    ctl->select(start, end);
    replace("");
  }
  TextInputConfig inputConfig() const override {
    TextInputConfig config = component().inputConfig;
    config.obscured = config.obscured || component().obscureText;
    return config;
  }
  std::string surroundingText(int& cursorByte) const override {
    cursorByte = component().controller->cursor();
    return component().controller->text();
  }

  // ---- Selection geometry and context menu

  const Paragraph* shownParagraph() override { return paragraph(); }

  std::optional<SelectionGeometry> selectionGeometry() override {
    auto* d = data();
    if (!d || !d->paragraph) return std::nullopt;
    const Paragraph& p = *d->paragraph;
    auto* ctl = component().controller;
    Offset shift = Offset{} - d->scroll;
    SelectionGeometry g;
    int selStart = toShown(ctl->selectionStart()), selEnd = toShown(ctl->selectionEnd());
    Rect a = p.caretAt(selStart).shift(shift), b = p.caretAt(selEnd).shift(shift);
    g.start = {a.left, a.bottom()};
    g.end = {b.left, b.bottom()};
    g.startLineHeight = a.height;
    g.endLineHeight = b.height;
    g.bounds = a;
    auto boxes = p.selectionBoxes(selStart, selEnd);
    for (size_t i = 0; i < boxes.size(); ++i) {
      Rect box = boxes[i].shift(shift);
      g.bounds = i == 0 ? box
                        : Rect::fromLTRB(std::min(g.bounds.left, box.left), std::min(g.bounds.top, box.top),
                                         std::max(g.bounds.right(), box.right()),
                                         std::max(g.bounds.bottom(), box.bottom()));
    }
    g.secondaryTap = secondaryTap_;
    g.toGlobal = painterElement()->globalTransform();
    return g;
  }

  std::optional<ContextMenuAnchors> contextMenuAnchors() override {
    auto g = selectionGeometry();
    if (!g) return std::nullopt;
    if (g->secondaryTap) return ContextMenuAnchors{g->global(*g->secondaryTap), std::nullopt};
    double x = g->bounds.center().x;
    return ContextMenuAnchors{g->global({x, g->bounds.top}), g->global({x, g->bounds.bottom()})};
  }

  std::vector<ContextMenuItem> contextMenuItems() override {
    auto* ctl = component().controller;
    bool selected = ctl->selectionEnd() > ctl->selectionStart(), editable = !component().readOnly;
    bool copyable = selected && !component().obscureText;
    std::vector<ContextMenuItem> items;
    if (copyable && editable) items.push_back({ContextMenuItemKind::cut, "", [this] { cutSelection(); }});
    if (copyable) items.push_back({ContextMenuItemKind::copy, "", [this] { copySelection(); }});
    if (editable) items.push_back({ContextMenuItemKind::paste, "", [this] { pasteClipboard(); }});
    if (ctl->selectionEnd() - ctl->selectionStart() < static_cast<int>(ctl->text().size()))
      items.push_back({ContextMenuItemKind::selectAll, "", [this] { selectAll(SelectionCause::toolbar); }});
    return items;
  }

  void copySelection() override {
    if (component().obscureText) return;
    std::string s = selectedText();
    if (!s.empty()) root().host().setClipboardText(s);
  }
  void cutSelection() override {
    if (component().readOnly || component().obscureText) return;
    std::string s = selectedText();
    if (s.empty()) return;
    root().host().setClipboardText(s);
    replace("");
  }
  void pasteClipboard() override {
    if (component().readOnly) return;
    std::weak_ptr<int> alive = life();
    root().host().readClipboardText([this, alive](std::optional<std::string> text) {
      if (alive.expired() || !text) return;
      // One line takes pasted line breaks as spaces rather than growing a second line.
      if (component().maxLines == 1) std::replace(text->begin(), text->end(), '\n', ' ');
      replace(*text);
    });
  }
  void selectAll(SelectionCause cause) override {
    select(0, static_cast<int>(component().controller->text().size()), cause);
  }

 private:
  RenderElement* painterElement() {
    RenderElement* found = nullptr;
    std::function<void(Element&)> walk = [&](Element& e) {
      if (found) return;
      if (auto* re = dynamic_cast<RenderElement*>(&e);
          re && dynamic_cast<const EditablePainter*>(&re->component())) {
        found = re;
        return;
      }
      e.visitChildren(walk);
    };
    walk(context());
    return found;
  }
  EditableData* data() {
    auto* e = painterElement();
    return e ? &e->data<EditableData>() : nullptr;
  }
  const Paragraph* paragraph() {
    auto* d = data();
    return d ? d->paragraph.get() : nullptr;
  }
  // A point in the field to a point in its paragraph.
  Offset inText(Offset local) {
    auto* d = data();
    return d ? local + d->scroll : local;
  }
  // Controller byte indices to and from those of the shown (perhaps obscured) text.
  int toShown(int index) const {
    if (!component().obscureText) return index;
    return charCount(component().controller->text(), index) * kBulletBytes;
  }
  int fromShown(int index) const {
    if (!component().obscureText) return index;
    return byteOfChar(component().controller->text(), index / kBulletBytes);
  }
  int indexAt(Offset local) {
    auto* p = paragraph();
    return p ? fromShown(p->indexAt(inText(local))) : 0;
  }
  std::pair<int, int> wordAt(Offset local) {
    auto* p = paragraph();
    // Hidden text has no words to show: a word gesture takes all of it.
    if (component().obscureText) return {0, static_cast<int>(component().controller->text().size())};
    return p ? p->wordAt(p->charAt(inText(local))) : std::pair<int, int>{0, 0};
  }
  std::pair<int, int> paragraphAt(int index) {
    const std::string& t = component().controller->text();
    size_t from = index > 0 ? t.rfind('\n', index - 1) : std::string::npos;
    size_t to = t.find('\n', index);
    return {from == std::string::npos ? 0 : static_cast<int>(from + 1),
            to == std::string::npos ? static_cast<int>(t.size()) : static_cast<int>(to)};
  }
  bool lastGestureByTouch() const override { return touch_; }
  int indexAtGlobal(Offset global) override {
    auto* e = painterElement();
    Matrix inv;
    if (!e || !e->globalTransform().invert(inv)) return component().controller->cursor();
    return indexAt(inv.apply(global));
  }
  void setSelection(int base, int extent, SelectionCause cause) override { select(base, extent, cause); }

  std::string selectedText() const {
    auto* ctl = component().controller;
    return ctl->text().substr(ctl->selectionStart(), ctl->selectionEnd() - ctl->selectionStart());
  }

  void select(int base, int extent, SelectionCause cause, bool keepColumn = false) {
    if (!keepColumn) goalX_.reset();
    if (cause != SelectionCause::secondaryTap) secondaryTap_.reset();
    auto* ctl = component().controller;
    ctl->select(base, extent);
    if (component().onSelectionChanged) component().onSelectionChanged(ctl->base(), ctl->extent(), cause);
  }
  // Every user edit passes here, so the formatters see each one.
  void replace(const std::string& with) {
    goalX_.reset();
    secondaryTap_.reset();
    auto* ctl = component().controller;
    if (component().inputFormatters.empty()) {
      ctl->replaceSelection(with);
      return;
    }
    TextEditingValue old{ctl->text(), ctl->base(), ctl->extent()};
    TextEditingValue next = old;
    int s = ctl->selectionStart(), e = ctl->selectionEnd();
    next.text.replace(s, e - s, with);
    next.base = next.extent = s + static_cast<int>(with.size());
    for (const auto& format : component().inputFormatters)
      next = format(old, next);
    ctl->setValue(next.text, next.base, next.extent);
  }

  // ---- Pointer

  void pressed(const TapDetails& t) {
    touch_ = t.kind != PointerKind::mouse;
    Micros now = root().scheduler().now();
    double slop = t.kind == PointerKind::mouse ? kClickSlop : kDoubleTapSlop;
    bool again = clicks_ > 0 && now - lastPress_ <= kDoubleTapTimeout &&
                 (t.localPosition - lastPressAt_).distance() <= slop;
    clicks_ = again ? clicks_ % 3 + 1 : 1;
    lastPress_ = now;
    lastPressAt_ = t.localPosition;
    // A mouse focuses and selects as it goes down, so a drag continues from there; a touch waits for
    // the lift, as a finger going down may be the start of a scroll.
    if (t.kind == PointerKind::mouse) {
      node().requestFocus();
      selectFor(t);
    }
  }
  void released(const TapDetails& t) {
    if (t.kind == PointerKind::mouse) return;
    node().requestFocus();
    selectFor(t);
  }
  void selectFor(const TapDetails& t) {
    auto* ctl = component().controller;
    if (clicks_ == 1 && (t.modifiers & kShift)) {
      select(ctl->base(), indexAt(t.localPosition), SelectionCause::tap);
      dragWord_.reset();
      return;
    }
    if (clicks_ == 2) {
      auto w = wordAt(t.localPosition);
      dragWord_ = w;
      select(w.first, w.second, SelectionCause::doubleTap);
    } else if (clicks_ == 3) {
      auto line = paragraphAt(indexAt(t.localPosition));
      dragWord_.reset();
      select(line.first, line.second, SelectionCause::tap);
    } else {
      int i = indexAt(t.localPosition);
      dragWord_.reset();
      select(i, i, SelectionCause::tap);
    }
  }
  void longPressed(const TapDetails& t) {
    touch_ = t.kind != PointerKind::mouse;
    node().requestFocus();
    auto w = wordAt(t.localPosition);
    select(w.first, w.second, SelectionCause::longPress);
  }
  void dragStarted(const TapDetails& t) {
    // A touch drag has not selected anything yet: it starts at the press point.
    if (t.kind != PointerKind::mouse) {
      node().requestFocus();
      int i = indexAt(t.localPosition);
      dragWord_.reset();
      select(i, i, SelectionCause::drag);
    }
  }
  void dragged(Offset local) {
    auto* ctl = component().controller;
    if (dragWord_) {
      // After a double click the selection grows by whole words, keeping the first word.
      auto w = wordAt(local);
      if (w.first < dragWord_->first)
        select(dragWord_->second, w.first, SelectionCause::drag);
      else
        select(dragWord_->first, std::max(w.second, dragWord_->second), SelectionCause::drag);
      return;
    }
    select(ctl->base(), indexAt(local), SelectionCause::drag);
  }
  void secondaryPressed(const TapDetails& t) {
    touch_ = false;
    node().requestFocus();
    auto* ctl = component().controller;
    int i = indexAt(t.localPosition);
    // A secondary tap inside the selection keeps it for the menu to act on; elsewhere it moves the caret.
    bool inside =
        ctl->selectionEnd() > ctl->selectionStart() && i >= ctl->selectionStart() && i <= ctl->selectionEnd();
    secondaryTap_ = t.localPosition;
    if (inside)
      select(ctl->base(), ctl->extent(), SelectionCause::secondaryTap);
    else
      select(i, i, SelectionCause::secondaryTap);
  }

  // ---- Keys

  int verticalMove(int from, int lines) {
    auto* p = paragraph();
    int n = static_cast<int>(component().controller->text().size());
    if (!p || !preedit_.empty()) return from;
    if (!goalX_) goalX_ = p->caretAt(from).left;
    int target = p->lineAt(from) + lines;
    if (target < 0) return 0;
    if (target >= p->lineCount()) return n;
    LineMetrics m = p->line(target);
    return p->indexAt({*goalX_, m.top + m.height / 2});
  }

  KeyResult onKey(const KeyEvent& e) {
    if (e.type == KeyType::up) return KeyResult::ignored;
    const EditableText& c = component();
    auto* ctl = c.controller;
    const std::string& t = ctl->text();
    int n = static_cast<int>(t.size());
    bool shift = e.modifiers & kShift, ctrl = e.modifiers & kControl, multiLine = c.maxLines != 1;
    bool selected = ctl->selectionEnd() > ctl->selectionStart();
    int cur = ctl->cursor();
    const Paragraph* p = paragraph();
    auto moveTo = [&](int to, bool keepColumn = false) {
      select(shift ? ctl->base() : to, to, SelectionCause::keyboard, keepColumn);
      return KeyResult::handled;
    };
    switch (e.key) {
      case keys::left:
        if (ctrl && c.obscureText) return moveTo(0);
        if (ctrl && p) return moveTo(p->previousWordStart(cur));
        return moveTo(!shift && selected ? ctl->selectionStart() : prevChar(t, cur));
      case keys::right:
        if (ctrl && c.obscureText) return moveTo(n);
        if (ctrl && p) return moveTo(p->nextWordEnd(cur));
        return moveTo(!shift && selected ? ctl->selectionEnd() : nextChar(t, cur));
      case keys::up:
      case keys::down:
        if (!multiLine) return KeyResult::ignored;
        return moveTo(verticalMove(cur, e.key == keys::up ? -1 : 1), true);
      case keys::home:
      case keys::end: {
        bool home = e.key == keys::home;
        if (ctrl || !multiLine || !p) return moveTo(home ? 0 : n);
        LineMetrics m = p->line(p->lineAt(cur));
        int lineEnd = m.startIndex + m.length;
        // A wrapped line's end is before the space it broke at, where the caret stays on this line.
        if (!home && lineEnd > m.startIndex && lineEnd < n && t[lineEnd] != '\n' && t[lineEnd - 1] == ' ')
          --lineEnd;
        return moveTo(home ? m.startIndex : lineEnd);
      }
      case keys::backspace:
      case keys::del: {
        if (c.readOnly) return KeyResult::handled;
        if (!selected) {
          bool back = e.key == keys::backspace;
          bool words = ctrl && p && !c.obscureText;
          int other = back ? (words ? p->previousWordStart(cur) : prevChar(t, cur))
                           : (words ? p->nextWordEnd(cur) : nextChar(t, cur));
          ctl->select(cur, other);
        }
        replace("");
        return KeyResult::handled;
      }
      case keys::enter:
      case keys::kpEnter:
        if (multiLine && !c.readOnly) {
          replace("\n");
        } else if (c.onSubmitted) {
          c.onSubmitted(t);
        }
        return KeyResult::handled;
      default:
        break;
    }
    if (ctrl) {
      switch (e.key) {
        case keys::a:
          selectAll(SelectionCause::keyboard);
          return KeyResult::handled;
        case keys::c:
          copySelection();
          return KeyResult::handled;
        case keys::x:
          cutSelection();
          return KeyResult::handled;
        case keys::v:
          pasteClipboard();
          return KeyResult::handled;
        default:
          return KeyResult::ignored;
      }
    }
    // Without an input method (the headless harness), printable keys type themselves.
    if (!e.text.empty() && static_cast<unsigned char>(e.text[0]) >= 0x20 && e.text[0] != 0x7f) {
      commitText(e.text);
      return KeyResult::handled;
    }
    return KeyResult::ignored;
  }

  // The node handed over, or while its owner has let it go and not yet built again, a spare one, so the
  // field never reaches into a node that is gone and stays usable meanwhile.
  FocusNode& node() {
    FocusNode* n = given_.get();
    if (!n) {
      if (!spare_) spare_ = std::make_unique<FocusNode>("EditableText");
      n = spare_.get();
    }
    if (n != heard_.get()) {
      unhear();
      hear(*n);
      if (n != spare_.get()) spare_.reset();
    }
    return *n;
  }
  void hear(FocusNode& n) {
    heard_ = &n;
    focusListener_ = n.addListener([this] {
      FocusNode* self = heard_.get();
      if (!self || !self->hasFocus()) preedit_.clear();
      setState();
    });
    n.textInput = this;
    if (n.attached()) root().focus().textInputChanged(n);
  }
  void unhear() {
    FocusNode* n = heard_.get();
    heard_ = {};
    if (!n) return;
    n->removeListener(focusListener_);
    if (n->textInput == this) {
      n->textInput = nullptr;
      if (n->attached()) root().focus().textInputChanged(*n);
    }
  }
  void listenController() {
    ctlLife_ = component().controller->life();
    last_ = component().controller->text();
    ctlListener_ = component().controller->addListener([this] {
      std::string now = component().controller->text();
      setState();
      if (now != last_) {
        last_ = now;
        if (component().onChanged) component().onChanged(now);
      }
    });
  }
  void unlistenController(const EditableText& c) {
    // The controller may already be gone when its owner went first.
    if (!ctlLife_.expired()) c.controller->removeListener(ctlListener_);
  }

  std::string preedit_, last_;
  int ctlListener_ = 0, focusListener_ = 0;
  std::weak_ptr<int> ctlLife_;
  FocusNodeRef given_, heard_;
  std::unique_ptr<FocusNode> spare_;
  int clicks_ = 0;
  Micros lastPress_ = 0;
  Offset lastPressAt_;
  std::optional<std::pair<int, int>> dragWord_;
  std::optional<double> goalX_;
  std::optional<Offset> secondaryTap_;
  bool touch_ = false;
};

}  // namespace

TextInputFormatter lengthLimitingFormatter(int maxChars) {
  return [maxChars](const TextEditingValue& old, const TextEditingValue& next) {
    int limit = std::max(0, maxChars);
    if (charCount(next.text, static_cast<int>(next.text.size())) <= limit) return next;
    // Text that was already too long (set by its owner) is not cut by an edit that shortens it.
    int oldChars = charCount(old.text, static_cast<int>(old.text.size()));
    if (oldChars > limit && charCount(next.text, static_cast<int>(next.text.size())) < oldChars) return next;
    if (oldChars >= limit) return old;
    TextEditingValue cut = next;
    cut.text = next.text.substr(0, byteOfChar(next.text, limit));
    int n = static_cast<int>(cut.text.size());
    cut.base = std::min(cut.base, n);
    cut.extent = std::min(cut.extent, n);
    return cut;
  };
}

std::unique_ptr<StateBase> EditableText::createState() const {
  return std::make_unique<EditableState>();
}

}  // namespace engine::ui

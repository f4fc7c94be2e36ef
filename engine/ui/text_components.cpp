#include "engine/ui/text_components.h"

#include <glib.h>

#include "engine/ui/canvas.h"
#include "engine/ui/host.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/ui_root.h"

namespace engine::ui {
namespace {

struct TextData : RenderData {
  std::unique_ptr<Paragraph> paragraph;
  const Text* builtFor = nullptr;
  int fontGeneration = -1;
};

}  // namespace

std::unique_ptr<RenderData> Text::createData() const { return std::make_unique<TextData>(); }

Size Text::layout(RenderElement& self, const Constraints& c) const {
  auto& d = self.data<TextData>();
  if (d.builtFor != this || d.fontGeneration != Fonts::generation()) {
    d.paragraph = std::make_unique<Paragraph>(text, style, options);
    d.builtFor = this;
    d.fontGeneration = Fonts::generation();
  }
  d.paragraph->layout(c.maxWidth);
  double w = c.hasBoundedWidth() && options.align != TextAlign::start && options.align != TextAlign::left
                 ? c.maxWidth
                 : std::min(c.maxWidth, d.paragraph->longestLine());
  // Start-aligned paragraphs shrink to their longest line, so lay out again at that width.
  if (w < c.maxWidth) d.paragraph->layout(std::ceil(w * 64) / 64 + 1e-3);
  return c.constrain({std::ceil(w * 64) / 64, d.paragraph->height()});
}

void Text::paint(RenderElement& self, Canvas& canvas, Offset origin) const {
  auto& d = self.data<TextData>();
  if (d.paragraph) canvas.drawParagraph(*d.paragraph, origin);
}

double Text::baseline(const RenderElement& self) const {
  auto& d = const_cast<RenderElement&>(self).data<TextData>();
  return d.paragraph ? d.paragraph->firstBaseline() : -1;
}

const Paragraph* Text::paragraphOf(Element& e) {
  auto* re = dynamic_cast<RenderElement*>(&e);
  if (!re || !dynamic_cast<const Text*>(&re->component())) return nullptr;
  return re->data<TextData>().paragraph.get();
}

// ---- Controller

void TextEditingController::setText(std::string text) {
  text_ = std::move(text);
  base_ = extent_ = static_cast<int>(text_.size());
  notify();
}

void TextEditingController::select(int base, int extent) {
  int n = static_cast<int>(text_.size());
  base_ = std::clamp(base, 0, n);
  extent_ = std::clamp(extent, 0, n);
  notify();
}

void TextEditingController::replaceSelection(const std::string& with) {
  int s = selectionStart(), e = selectionEnd();
  text_.replace(s, e - s, with);
  base_ = extent_ = s + static_cast<int>(with.size());
  notify();
}

int TextEditingController::addListener(std::function<void()> fn) {
  listeners_[next_] = std::move(fn);
  return next_++;
}

void TextEditingController::removeListener(int id) { listeners_.erase(id); }

void TextEditingController::notify() {
  auto copy = listeners_;
  for (auto& [id, fn] : copy) fn();
}

namespace {

int prevChar(const std::string& s, int i) {
  if (i <= 0) return 0;
  return static_cast<int>(g_utf8_find_prev_char(s.c_str(), s.c_str() + i) - s.c_str());
}
int nextChar(const std::string& s, int i) {
  if (i >= static_cast<int>(s.size())) return static_cast<int>(s.size());
  return static_cast<int>(g_utf8_next_char(s.c_str() + i) - s.c_str());
}

class EditablePainter : public RenderComponent {
 public:
  std::string text;
  TextStyle style;
  std::string preedit;
  int cursor = 0, selStart = 0, selEnd = 0;
  bool focused = false;
  Color cursorColor, selectionColor;
  std::function<void(Rect)> onCaret;
  std::unique_ptr<RenderData> createData() const override { return std::make_unique<TextData>(); }
  Size layout(RenderElement& self, const Constraints& c) const override {
    auto& d = self.data<TextData>();
    Paragraph::Options o;
    o.singleLine = true;
    d.paragraph = std::make_unique<Paragraph>(text, style, o);
    if (!preedit.empty()) d.paragraph->setPreedit(cursor, preedit);
    d.paragraph->layout(kInfinity);
    Paragraph probe("Xg", style);
    probe.layout(kInfinity);
    return c.constrain({c.hasBoundedWidth() ? c.maxWidth : d.paragraph->longestLine() + 1,
                        std::max(d.paragraph->height(), probe.height())});
  }
  void paint(RenderElement& self, Canvas& canvas, Offset origin) const override {
    auto& d = self.data<TextData>();
    if (!d.paragraph) return;
    if (focused && selEnd > selStart) {
      Rect a = d.paragraph->caretAt(selStart), b = d.paragraph->caretAt(selEnd);
      canvas.fillRect(Rect::fromLTRB(std::min(a.left, b.left), a.top, std::max(a.left, b.left), a.bottom()).shift(origin), selectionColor);
    }
    canvas.drawParagraph(*d.paragraph, origin);
    if (focused) {
      int at = cursor + static_cast<int>(preedit.size());
      Rect caret = d.paragraph->caretAt(at).shift(origin);
      canvas.fillRect(caret, cursorColor);
      if (onCaret) onCaret(caret);
    }
  }
};

class EditableState : public State<EditableText>, public TextInputClient {
 public:
  void initState() override {
    listen();
    component().focusNode->textInput = this;
  }
  void didUpdateComponent(const EditableText& old) override {
    if (old.controller != component().controller || old.focusNode != component().focusNode) {
      unlisten(old);
      listen();
    }
  }
  void dispose() override { unlisten(component()); }

  Child build(BuildContext&) override {
    const auto& c = component();
    auto painter = std::make_shared<EditablePainter>();
    painter->text = c.controller->text();
    painter->style = c.style;
    painter->preedit = preedit_;
    painter->cursor = c.controller->cursor();
    painter->selStart = c.controller->selectionStart();
    painter->selEnd = c.controller->selectionEnd();
    painter->focused = c.focusNode->hasFocus();
    painter->cursorColor = c.cursorColor;
    painter->selectionColor = c.selectionColor;
    UiRoot* r = &root();
    painter->onCaret = [r](Rect local) { r->host().setTextInputCaret(local); };
    auto focus = std::make_shared<Focus>(painter, c.focusNode);
    focus->onKey = [this](FocusNode&, const KeyEvent& e) { return onKey(e); };
    GestureCallbacks g;
    g.onTapUp = [this](const TapDetails& t) {
      component().focusNode->requestFocus();
      if (auto* p = paragraph()) {
        int i = p->indexAt(t.localPosition);
        component().controller->select(i, i);
      }
    };
    auto region = std::make_shared<MouseRegion>(std::make_shared<GestureDetector>(g, focus, HitBehavior::opaque));
    region->cursor = Cursor::text;
    return region;
  }

  // Input method.
  void commitText(const std::string& text) override {
    preedit_.clear();
    auto* ctl = component().controller;
    ctl->replaceSelection(text);
  }
  void setPreedit(const std::string& text, int) override { setState([&] { preedit_ = text; }); }
  void deleteSurrounding(int offsetChars, int countChars) override {
    auto* ctl = component().controller;
    const std::string& t = ctl->text();
    int start = ctl->cursor();
    for (int i = 0; i > offsetChars; --i) start = prevChar(t, start);
    for (int i = 0; i < offsetChars; ++i) start = nextChar(t, start);
    int end = start;
    for (int i = 0; i < countChars; ++i) end = nextChar(t, end);
    ctl->select(start, end);
    ctl->replaceSelection("");
  }
  std::string surroundingText(int& cursorByte) const override {
    cursorByte = component().controller->cursor();
    return component().controller->text();
  }

 private:
  const Paragraph* paragraph() {
    const Paragraph* found = nullptr;
    std::function<void(Element&)> walk = [&](Element& e) {
      if (found) return;
      if (auto* re = dynamic_cast<RenderElement*>(&e); re && dynamic_cast<const EditablePainter*>(&re->component())) {
        found = re->data<TextData>().paragraph.get();
        return;
      }
      e.visitChildren(walk);
    };
    walk(context());
    return found;
  }

  KeyResult onKey(const KeyEvent& e) {
    if (e.type == KeyType::up) return KeyResult::ignored;
    auto* ctl = component().controller;
    const std::string& t = ctl->text();
    bool shift = e.modifiers & kShift, ctrl = e.modifiers & kControl;
    int cur = ctl->cursor(), base = shift ? (ctl->cursor() == ctl->selectionEnd() ? ctl->selectionStart() : ctl->selectionEnd()) : -1;
    auto moveTo = [&](int to) { ctl->select(shift ? base : to, to); };
    switch (e.key) {
      case keys::left:
        moveTo(!shift && ctl->selectionEnd() > ctl->selectionStart() ? ctl->selectionStart() : prevChar(t, cur));
        return KeyResult::handled;
      case keys::right:
        moveTo(!shift && ctl->selectionEnd() > ctl->selectionStart() ? ctl->selectionEnd() : nextChar(t, cur));
        return KeyResult::handled;
      case keys::home: moveTo(0); return KeyResult::handled;
      case keys::end: moveTo(static_cast<int>(t.size())); return KeyResult::handled;
      case keys::backspace:
        if (ctl->selectionEnd() == ctl->selectionStart()) ctl->select(prevChar(t, cur), cur);
        ctl->replaceSelection("");
        return KeyResult::handled;
      case keys::del:
        if (ctl->selectionEnd() == ctl->selectionStart()) ctl->select(cur, nextChar(t, cur));
        ctl->replaceSelection("");
        return KeyResult::handled;
      case keys::enter:
      case keys::kpEnter:
        if (component().onSubmitted) component().onSubmitted(t);
        return KeyResult::handled;
      default: break;
    }
    if (ctrl) {
      Host& host = root().host();
      std::string sel = t.substr(ctl->selectionStart(), ctl->selectionEnd() - ctl->selectionStart());
      switch (e.key) {
        case keys::a: ctl->select(0, static_cast<int>(t.size())); return KeyResult::handled;
        case keys::c: if (!sel.empty()) host.setClipboardText(sel); return KeyResult::handled;
        case keys::x:
          if (!sel.empty()) {
            host.setClipboardText(sel);
            ctl->replaceSelection("");
          }
          return KeyResult::handled;
        case keys::v: {
          std::weak_ptr<int> alive = life();
          host.readClipboardText([this, alive](std::optional<std::string> text) {
            if (!alive.expired() && text) component().controller->replaceSelection(*text);
          });
          return KeyResult::handled;
        }
        default: return KeyResult::ignored;
      }
    }
    // Without an input method (the headless harness), printable keys type themselves.
    if (!e.text.empty() && static_cast<unsigned char>(e.text[0]) >= 0x20 && e.text[0] != 0x7f) {
      commitText(e.text);
      return KeyResult::handled;
    }
    return KeyResult::ignored;
  }

  void listen() {
    ctlLife_ = component().controller->life();
    nodeLife_ = component().focusNode->life();
    last_ = component().controller->text();
    ctlListener_ = component().controller->addListener([this] {
      std::string now = component().controller->text();
      setState();
      if (now != last_) {
        last_ = now;
        if (component().onChanged) component().onChanged(now);
      }
    });
    focusListener_ = component().focusNode->addListener([this] {
      if (!component().focusNode->hasFocus()) preedit_.clear();
      setState();
    });
    component().focusNode->textInput = this;
  }
  void unlisten(const EditableText& c) {
    // The controller or node may already be gone when their owner went first.
    if (!ctlLife_.expired()) c.controller->removeListener(ctlListener_);
    if (!nodeLife_.expired()) {
      c.focusNode->removeListener(focusListener_);
      if (c.focusNode->textInput == this) c.focusNode->textInput = nullptr;
    }
  }

  std::string preedit_, last_;
  int ctlListener_ = 0, focusListener_ = 0;
  std::weak_ptr<int> ctlLife_, nodeLife_;
};

}  // namespace

std::unique_ptr<StateBase> EditableText::createState() const { return std::make_unique<EditableState>(); }

}  // namespace engine::ui

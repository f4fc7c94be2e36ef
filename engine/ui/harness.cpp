#include "engine/ui/harness.h"

#include <cmath>

#include <cairo.h>

#include "engine/ui/text_components.h"

namespace engine::ui {

Element& Finder::first() const { return *elements.at(0); }

Harness::Harness(Size size, double devicePixelRatio) {
  root_ = std::make_unique<UiRoot>(host_, clock_);
  resize(size, devicePixelRatio);
}

Harness::~Harness() {
  root_.reset();
  if (surface_) cairo_surface_destroy(surface_);
}

void Harness::resize(Size size, double devicePixelRatio) {
  MediaData m = root_->media();
  m.size = size;
  m.devicePixelRatio = devicePixelRatio;
  root_->setMedia(m);
}

void Harness::pump(Child app) {
  root_->setApp(std::move(app));
  pump();
}

void Harness::pump() {
  root_->scheduler().fireDueTimers();
  const MediaData& m = root_->media();
  int w = static_cast<int>(std::ceil(m.size.width * m.devicePixelRatio));
  int h = static_cast<int>(std::ceil(m.size.height * m.devicePixelRatio));
  if (!surface_ || cairo_image_surface_get_width(surface_) != w || cairo_image_surface_get_height(surface_) != h) {
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  }
  cairo_t* cr = cairo_create(surface_);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  host_.framePending = false;
  root_->drawFrame(cr);
  cairo_destroy(cr);
}

void Harness::advance(Micros duration, Micros step) {
  Micros end = clock_.now() + duration;
  while (clock_.now() < end) {
    Micros next = std::min(end, clock_.now() + step);
    Micros timer = root_->scheduler().nextTimerAt();
    if (timer >= 0 && timer < next && timer > clock_.now()) next = timer;
    clock_.advance(next - clock_.now());
    root_->scheduler().fireDueTimers();
    if (host_.framePending) pump();
  }
}

void Harness::settle() {
  for (int i = 0; i < 1000 && host_.framePending; ++i) {
    clock_.advance(ms(16));
    pump();
  }
}

namespace {

void collect(Element& e, const std::function<bool(Element&)>& test, std::vector<Element*>& out) {
  if (test(e)) out.push_back(&e);
  e.visitChildren([&](Element& c) {
    if (e.showsChild(c)) collect(c, test, out);
  });
}

}  // namespace

Finder Harness::byKey(const Key& key) {
  Finder f;
  if (root_->rootElement()) collect(*root_->rootElement(), [&](Element& e) { return e.component().key == key; }, f.elements);
  return f;
}

Finder Harness::byText(const std::string& text) {
  Finder f;
  if (root_->rootElement())
    collect(*root_->rootElement(), [&](Element& e) {
      auto* t = dynamic_cast<const Text*>(&e.component());
      return t && t->text == text;
    }, f.elements);
  return f;
}

Finder Harness::byType(const std::type_info& type) {
  Finder f;
  if (root_->rootElement()) collect(*root_->rootElement(), [&](Element& e) {
    const auto& component = e.component();
    return typeid(component) == type;
  }, f.elements);
  return f;
}

namespace {

PointerEvent event(PointerType type, PointerKind kind, int pointer, int buttons, Offset at, Offset scroll = {}) {
  PointerEvent e;
  e.type = type;
  e.kind = kind;
  e.pointer = pointer;
  e.buttons = buttons;
  e.position = at;
  e.scrollDelta = scroll;
  return e;
}

}  // namespace

void Harness::send(PointerEvent e) {
  e.time = clock_.now();
  lastPosition_[e.pointer] = e.position;
  root_->dispatchPointer(e);
}

int Harness::down(Offset at, PointerKind kind, int buttons) {
  int p = kind == PointerKind::mouse ? 0 : nextPointer_++;
  send(event(PointerType::down, kind, p, buttons, at));
  return p;
}

void Harness::move(int pointer, Offset to, PointerKind kind) { send(event(PointerType::move, kind, pointer, 0, to)); }

void Harness::up(int pointer, PointerKind kind) {
  // The position of an up event is where the pointer last was; recognisers only read it for taps.
  send(event(PointerType::up, kind, pointer, 0, lastPosition_[pointer]));
}

void Harness::tap(Offset at, int buttons, int modifiers) {
  PointerEvent press = event(PointerType::down, PointerKind::mouse, 0, buttons, at);
  press.modifiers = modifiers;
  send(press);
  send(event(PointerType::up, PointerKind::mouse, 0, buttons, at));
  pump();
}

void Harness::longPress(Offset at) {
  send(event(PointerType::down, PointerKind::mouse, 0, kPrimaryButton, at));
  advance(ms(600));
  send(event(PointerType::up, PointerKind::mouse, 0, kPrimaryButton, at));
  pump();
}

void Harness::drag(Offset from, Offset delta, int steps, PointerKind kind) {
  int p = kind == PointerKind::mouse ? 0 : nextPointer_++;
  send(event(PointerType::down, kind, p, kPrimaryButton, from));
  for (int i = 1; i <= steps; ++i) {
    clock_.advance(ms(8));
    send(event(PointerType::move, kind, p, kPrimaryButton, from + delta * (static_cast<double>(i) / steps)));
  }
  send(event(PointerType::up, kind, p, kPrimaryButton, from + delta));
  pump();
}

void Harness::hover(Offset at) {
  send(event(PointerType::hover, PointerKind::mouse, 0, 0, at));
  pump();
}

void Harness::scroll(Offset at, double dy) {
  send(event(PointerType::scroll, PointerKind::mouse, 0, 0, at, {0, dy}));
  pump();
}

void Harness::key(std::uint32_t k, int modifiers, const std::string& text) {
  root_->dispatchKey(k, true, modifiers, text);
  root_->dispatchKey(k, false, modifiers, text);
  pump();
}

void Harness::typeText(const std::string& text) {
  if (host_.textClient) host_.textClient->commitText(text);
  pump();
}

bool Harness::writePng(const std::string& path) const {
  return surface_ && cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace engine::ui

#include "app/looks/look.h"

#include "app/looks/custom_theme.h"

namespace looks {

namespace {

struct LookRow {
  const char* name;
  const char* label;
  const char* mood;
  const char* about;
  const char* icon;
  bool light;
  bool dark;
  const char* bubble;
};

constexpr LookRow kRows[] = {
    {"zelko", "Corvel", "",
     "The app's own: white paper and black ink, or the reverse, and your bubbles in the colour you choose.",
     "corvel", true, true, "white"},
    {"mist", "Mist", "morning fog on pale water",
     "A pale aqua page with deep teal ink, and deep teal bubbles of your own.", "cloud", true, false,
     "zelko"},
    {"lamplight", "Lamplight", "a reading lamp late at night: warm, low on blue",
     "Warm parchment words on a brown-black page, and amber bubbles. For reading late.", "lightbulb", false,
     true, "orange"},
    {"sharp", "Sharp", "high contrast, every grey above WCAG AA; its dark half is the true-black OLED choice",
     "Black on white or white on black, lines you can see, and teal bubbles.", "square", true, true, "zelko"},
};

const LookRow& row(Look look) {
  return kRows[look.id()];
}

}  // namespace

const char* Look::name() const {
  return row(*this).name;
}
const char* Look::label() const {
  return row(*this).label;
}
const char* Look::mood() const {
  return row(*this).mood;
}
const char* Look::about() const {
  return row(*this).about;
}
const char* Look::icon() const {
  return row(*this).icon;
}
bool Look::light() const {
  return row(*this).light;
}
bool Look::dark() const {
  return row(*this).dark;
}
const char* Look::bubble() const {
  return row(*this).bubble;
}

std::vector<Look> Look::all() {
  return {zelko, mist, lamplight, sharp};
}

Look Look::named(std::string_view name) {
  for (Look look : all())
    if (name == look.name()) return look;
  return zelko;
}

Look Look::of(const Choices& state) {
  return named(state.choice("look", "zelko"));
}

Look Look::base() const {
  return id_ == mist || id_ == lamplight ? Look(zelko) : *this;
}

std::vector<Look> Look::packs() const {
  std::vector<Look> out;
  for (Look look : all())
    if (look != *this && look.base() == *this) out.push_back(look);
  return out;
}

std::vector<Look> Look::offered() {
  std::vector<Look> out;
  for (Look look : all())
    if (!look.isPack()) out.push_back(look);
  return out;
}

std::string Look::packPref(Look look) {
  return std::string("look_pack_") + look.name();
}

Look Look::last(const Choices& state, Look look) {
  auto name = state.choice(packPref(look), "");
  Look pack = named(name);
  if (!name.empty() && name == pack.name() && pack.isPack() && pack.base() == look) return pack;
  return look;
}

vendrel::Attrs Look::attrs(const std::string& platform, std::optional<std::string> theme) const {
  if (light() && !dark()) theme = "light";
  if (dark() && !light()) theme = "dark";
  vendrel::Attrs out{{"platform", platform}};
  if (theme) out["theme"] = *theme;
  if (id_ != zelko) out["theme-preset"] = name();
  return out;
}

void Look::settle(Choices& state) {
  auto name = state.choice("look", "zelko");
  if (name != "phosphor" && name != "dialup" && name != "runestone") return;
  state.set("theme_bubble", "white");
  state.set("look", "zelko");
  if (state.choice("bubble", "white") == "theme" && !CustomTheme::used(state))
    setBubble(state, state.choice("bubble_before_look", "white"));
}

void setBubble(Choices& state, const std::string& id) {
  state.set("bubble", id);
}

void setLook(Choices& state, Look look) {
  Look current = Look::of(state);
  if (current == look) return;
  auto bubble = state.choice("bubble", "white");
  if (current == Look::zelko && bubble != "theme") state.set("bubble_before_look", bubble);
  state.keep(Look::packPref(current.base()), current.isPack() ? current.name() : "");
  state.keep(Look::packPref(look.base()), look.isPack() ? look.name() : "");
  state.set("theme_bubble", look.bubble());
  state.set("look", look.name());
  bubble = state.choice("bubble", "white");
  if (look == Look::zelko && bubble == "theme")
    setBubble(state, state.choice("bubble_before_look", "white"));
  else if (look != Look::zelko && bubble != "theme")
    setBubble(state, "theme");
}

}  // namespace looks

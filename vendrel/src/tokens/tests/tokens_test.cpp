#include "vendrel/src/tokens/tokens.h"

#include <gtest/gtest.h>

#include <string>

#include "vendrel/src/tokens/css_format_exception.h"
#include "vendrel/src/tokens/line_box.h"
#include "vendrel/src/tokens/tests/css_test_support.h"

namespace vendrel {
namespace {

Tokens::Options withMotion(bool reducedMotion) {
  Tokens::Options options;
  options.reducedMotion = reducedMotion;
  return options;
}

Tokens::Options withEnv(std::map<std::string, std::string> env) {
  Tokens::Options options;
  options.env = std::move(env);
  return options;
}

Tokens::Options withDpr(double dpr) {
  Tokens::Options options;
  options.css.dpr = dpr;
  return options;
}

Tokens::Options withTypography(std::shared_ptr<const VendrelTypography> typography) {
  Tokens::Options options;
  options.typography = std::move(typography);
  return options;
}

std::shared_ptr<const TokenSheet> sheetOf(std::string_view text) {
  return std::make_shared<const TokenSheet>(TokenSheet::parse(text));
}

using testing::messageOf;

TEST(Tokens, RawWithOrWithoutDashes) {
  auto tokens = Tokens::root(sheetOf(":root { --vendrel-bg: #102030 }"), {});
  EXPECT_EQ(tokens->raw("vendrel-bg"), "#102030");
  EXPECT_EQ(tokens->raw("--vendrel-bg"), "#102030");
  EXPECT_EQ(tokens->color("vendrel-bg"), tokens->color("--vendrel-bg"));
  EXPECT_FALSE(tokens->raw("vendrel-nothing"));
  EXPECT_EQ(messageOf([&] { tokens->color("vendrel-nothing"); }), "no token \"--vendrel-nothing\"");
  EXPECT_EQ(messageOf([&] { tokens->len("--vendrel-nothing"); }), "no token \"--vendrel-nothing\"");
}

TEST(Tokens, ReferencesAndFallbacks) {
  auto tokens =
      Tokens::root(sheetOf(":root { --a: 1px; --b: var(--a); --x: var(--missing); "
                           "--y: var(--missing, 4px); --z: calc(var(--a) + 1px); --w: somevar(--a); "
                           "--nested: var(--missing, var(--also-missing, var(--a))); --empty: var(--e,); "
                           "--open: var(--a }"),
                   {}, withEnv({{"safe-area-inset-top", "24px"}}));
  EXPECT_EQ(tokens->len("b"), 1);
  EXPECT_FALSE(tokens->raw("x"));
  EXPECT_EQ(messageOf([&] { tokens->len("x"); }), "no token \"--x\"");
  EXPECT_EQ(tokens->len("y"), 4);
  EXPECT_EQ(tokens->len("z"), 2);
  EXPECT_EQ(tokens->raw("w"), "somevar(--a)");
  EXPECT_EQ(tokens->len("nested"), 1);
  EXPECT_EQ(tokens->raw("empty"), "");
  EXPECT_EQ(messageOf([&] { tokens->len("empty"); }), "no token \"--empty\"");
  EXPECT_EQ(tokens->raw("open"), "1px");
  EXPECT_EQ(tokens->resolve("var(--missing) 1px"), " 1px");
  EXPECT_EQ(tokens->resolve("env(safe-area-inset-top)"), "24px");
  EXPECT_EQ(tokens->resolve("env(no-such-inset, 0px)"), "0px");
  EXPECT_EQ(tokens->lenOf("calc(env(safe-area-inset-top) + var(--a))"), 25);
}

TEST(Tokens, CyclesResolveToNothing) {
  auto tokens = Tokens::root(
      sheetOf(
          ":root { --a: var(--b); --b: var(--a); --self: var(--self); --c: var(--d, 3px); --d: var(--c); }"),
      {});
  EXPECT_FALSE(tokens->raw("a"));
  EXPECT_FALSE(tokens->raw("b"));
  EXPECT_FALSE(tokens->raw("self"));
  EXPECT_EQ(messageOf([&] { tokens->len("a"); }), "no token \"--a\"");
  EXPECT_EQ(tokens->len("c"), 3);  // the fallback inside the cycle is used
  EXPECT_EQ(tokens->resolve("var(--a) x"), " x");
}

TEST(Tokens, LongChainsAndExplosiveReferencesStayBounded) {
  std::string chain = ":root { --n0: 1px; ";
  for (int i = 1; i <= 200; ++i)
    chain += "--n" + std::to_string(i) + ": var(--n" + std::to_string(i - 1) + "); ";
  chain += "}";
  auto chained = Tokens::root(sheetOf(chain), {});
  EXPECT_EQ(chained->len("n10"), 1);
  EXPECT_FALSE(chained->raw("n200"));  // deeper than any sheet needs: missing rather than a stack overflow

  std::string doubling = ":root { --d0: xxxxxxxxxxxxxxxx; ";
  for (int i = 1; i <= 40; ++i) {
    std::string prev = "var(--d" + std::to_string(i - 1) + ")";
    doubling += "--d" + std::to_string(i) + ": " + prev + prev + "; ";
  }
  doubling += "}";
  auto doubled = Tokens::root(sheetOf(doubling), {});
  EXPECT_FALSE(doubled->raw("d40"));
  EXPECT_EQ(doubled->resolve("var(--d40)"), "");
  EXPECT_EQ(doubled->raw("d2")->size(), 64u);

  std::string fallbacks;
  for (int i = 0; i < 20000; ++i)
    fallbacks += "var(--m, ";
  fallbacks += "1px";
  fallbacks += std::string(20000, ')');
  auto nested = Tokens::root(sheetOf(":root { --f: " + fallbacks + "; --g: var(--m, var(--m, 2px)) }"), {});
  EXPECT_FALSE(nested->raw("f"));
  EXPECT_EQ(nested->resolve(fallbacks), "");
  EXPECT_EQ(nested->len("g"), 2);
}

TEST(Tokens, DeclarationsResolveWhereDeclared) {
  auto root = Tokens::root(sheetOf(":root { --a: 1px; --b: var(--a) } .inner { --a: 2px }"), {});
  auto inner = root->child({}, {"inner"});
  EXPECT_EQ(inner->len("b"), 1);
  EXPECT_EQ(inner->len("a"), 2);
  EXPECT_EQ(root->len("a"), 1);
}

TEST(Tokens, ScopesApplyWhatTheyAdd) {
  auto sheet = sheetOf(
      ":root { --x: root; --t: light } [data-theme='dark'] { --t: dark } .parchment { --p: plain } "
      "[data-theme='dark'] .parchment { --p: dark-parchment } .parchment .card { --c: card } "
      ".card { --c: bare-card } :root:not([data-theme=dark]) { --n: not-dark } [data-hue] { --h: any-hue }");
  auto light = Tokens::root(sheet, {{"theme", "light"}});
  EXPECT_EQ(light->raw("t"), "light");
  EXPECT_EQ(light->raw("n"), "not-dark");
  EXPECT_FALSE(light->raw("p"));

  auto dark = light->child({{"theme", "dark"}});
  EXPECT_EQ(dark->raw("t"), "dark");
  EXPECT_EQ(dark->raw("n"), "not-dark");  // inherited: negated tests alone never re-apply a rule
  EXPECT_EQ(dark->attrs().at("theme"), "dark");

  auto parchment = dark->child({}, {"parchment"});
  EXPECT_EQ(parchment->raw("p"), "dark-parchment");
  EXPECT_EQ(parchment->raw("t"), "dark");
  EXPECT_FALSE(parchment->raw("c"));
  auto card = parchment->child({}, {"card"});
  EXPECT_EQ(card->raw("c"), "card");
  EXPECT_TRUE(card->classes().count("parchment"));

  // The subject of "[data-theme='dark'] .parchment" is the class: a scope adding only the theme below a
  // parchment scope does not take it.
  auto lightParchment = light->child({}, {"parchment"});
  EXPECT_EQ(lightParchment->raw("p"), "plain");
  EXPECT_EQ(lightParchment->child({{"theme", "dark"}})->raw("p"), "plain");

  auto hued = light->child({{"hue", "purple"}});
  EXPECT_EQ(hued->raw("h"), "any-hue");
  EXPECT_EQ(hued->child({{"hue", "purple"}})->raw("h"), "any-hue");

  auto darkRoot = Tokens::root(sheet, {{"theme", "dark"}});
  EXPECT_EQ(darkRoot->raw("t"), "dark");
  EXPECT_FALSE(darkRoot->raw("n"));
  EXPECT_FALSE(darkRoot->raw("c"));  // the root has no classes
}

TEST(Tokens, ReducedMotion) {
  auto sheet = sheetOf(
      ":root { --vendrel-duration-fast: 150ms } "
      "@media (prefers-reduced-motion: reduce) { :root { --vendrel-duration-fast: 0ms } }");
  EXPECT_EQ(Tokens::root(sheet, {})->duration("vendrel-duration-fast"), Duration(150000));
  auto reduced = Tokens::root(sheet, {}, withMotion(true));
  EXPECT_EQ(reduced->duration("vendrel-duration-fast"), Duration(0));
  EXPECT_EQ(reduced->child({}, {"x"})->duration("vendrel-duration-fast"), Duration(0));
}

TEST(Tokens, HairlinesSnapToDevicePixels) {
  struct Case {
    const char* value;
    double dpr;
    double expected;
  } cases[] = {
      {"1px", 2, 1}, {"0.3px", 2, 0.5}, {"1.3px", 2, 1}, {"1px", 3, 1}, {"0.2px", 1, 1}, {"0px", 2, 0},
  };
  for (const Case& c : cases) {
    auto tokens = Tokens::root(sheetOf(std::string(":root { --vendrel-hairline: ") + c.value +
                                       "; --app-line: " + c.value + "; --other: " + c.value + " }"),
                               {}, withDpr(c.dpr));
    EXPECT_DOUBLE_EQ(tokens->len("vendrel-hairline"), c.expected) << c.value << " @" << c.dpr;
    EXPECT_DOUBLE_EQ(tokens->len("app-line"), c.expected) << c.value << " @" << c.dpr;
    EXPECT_DOUBLE_EQ(tokens->lenOf("var(--vendrel-hairline)"), std::stod(c.value)) << c.value;
  }
}

TEST(Tokens, TypedLookups) {
  auto tokens = Tokens::root(
      sheetOf(":root { --vendrel-space-4: 1rem; --vendrel-radius-lg: 12px; --vendrel-font-size-sm: 13px; "
              "--vendrel-font-weight-a: 350; --vendrel-font-weight-b: 0; --vendrel-font-weight-c: 450; "
              "--vendrel-font-weight-d: 1000; --vendrel-font-weight-e: 2em; "
              "--fam: 'Inter Variable', \"Segoe UI\", Arimo, system-ui, sans-serif; "
              "--ease: cubic-bezier(0.2, 0, 0, 1); --t: 200ms ease-out; --sh: 0 1px 2px black, inset 0 0 1px "
              "#f00; "
              "--g: linear-gradient(black, white); --gn: none; --e: 2em }"),
      {});
  EXPECT_EQ(tokens->space(4), 16);
  EXPECT_EQ(tokens->radius("lg"), 12);
  EXPECT_EQ(tokens->fontSize("sm"), 13);
  EXPECT_EQ(tokens->weight("a"), 400);
  EXPECT_EQ(tokens->weight("b"), 100);
  EXPECT_EQ(tokens->weight("c"), 500);
  EXPECT_EQ(tokens->weight("d"), 900);
  EXPECT_EQ(tokens->families("fam"), (std::vector<std::string>{"Inter Variable", "Arimo"}));
  EXPECT_EQ(tokens->curve("ease"), Curve::cubic(0.2, 0, 0, 1));
  EXPECT_EQ(tokens->transition("t").duration, Duration(200000));
  EXPECT_EQ(tokens->cssShadows("sh").size(), 2u);
  EXPECT_EQ(tokens->shadow("sh").size(), 1u);
  ASSERT_TRUE(tokens->gradient("g"));
  EXPECT_FALSE(tokens->gradient("gn"));
  EXPECT_EQ(tokens->len("e"), 32);
  EXPECT_EQ(tokens->len("e", 10), 20);
  EXPECT_EQ(tokens->len("e"), 32);  // the em-specific answer is not cached under the name
}

TEST(Tokens, ValueCachesAreBounded) {
  auto tokens = Tokens::root(sheetOf(":root { --a: 2px }"), {});
  for (int i = 0; i < 2048; ++i)
    tokens->lenOf(std::to_string(i) + "px");
  EXPECT_EQ(tokens->lengthCacheSize(), 2048u);
  tokens->lenOf("1px");  // already held: nothing changes
  EXPECT_EQ(tokens->lengthCacheSize(), 2048u);
  EXPECT_EQ(tokens->lenOf("var(--a)"), 2);  // a new text past the limit empties the cache first
  EXPECT_EQ(tokens->lengthCacheSize(), 1u);
  for (int i = 0; i < 2049; ++i)
    tokens->colorOf("rgb(" + std::to_string(i % 256) + " 0 " + std::to_string(i / 256) + ")");
  EXPECT_EQ(tokens->colorCacheSize(), 1u);
  Color current{1, 0, 0, 1};
  EXPECT_EQ(tokens->colorOf("currentColor", current), current);
  EXPECT_EQ(tokens->colorOf("currentColor"), (Color{0, 0, 0, 1}));
}

class FakeMeasurer : public FaceMeasurer {
 public:
  FaceMetrics measure(const TextStyle&) override {
    ++measured;
    return metrics;
  }
  FaceMetrics metrics{0.95, 0.25};
  int measured = 0;
};

TEST(LineBox, SnapsToDevicePixels) {
  auto measurer = std::make_shared<FakeMeasurer>();
  setFaceMeasurer(measurer);
  TextStyle style;
  style.fontSize = 15;
  auto box = normalLineBox(style, 1.5);
  ASSERT_TRUE(box);
  EXPECT_DOUBLE_EQ(box->height, 18);
  EXPECT_DOUBLE_EQ(box->ascent, 14);
  EXPECT_DOUBLE_EQ(*normalLineHeight(style, 2), 18.5);
  EXPECT_EQ(measurer->measured, 1);  // one measurement per face

  style.weight = 700;
  measurer->metrics = {0.9, 0.24};
  box = normalLineBox(style, 1.5);
  EXPECT_NEAR(box->height, 25 / 1.5, 1e-12);
  EXPECT_NEAR(box->ascent, 19 / 1.5, 1e-12);
  EXPECT_EQ(faceKey(style), "null|null|700");

  forgetFaceMetrics();
  normalLineBox(style, 1);
  EXPECT_EQ(measurer->measured, 3);
  EXPECT_FALSE(normalLineBox(TextStyle{}, 1));
  setFaceMeasurer(nullptr);
}

TEST(Tokens, TextStyles) {
  auto measurer = std::make_shared<FakeMeasurer>();
  measurer->metrics = {0.9, 0.25};
  setFaceMeasurer(measurer);
  auto typography = std::make_shared<VendrelTypography>(VendrelTypography{
      {{"cv11", 1}, {"ss01", 1}}, {{"Inter Variable", {"Noto Color Emoji"}}, {"Arimo", {"Emoji Two"}}}});
  auto sheet = sheetOf(
      ":root { --vendrel-font-sans: 'Inter Variable', Arimo, sans-serif; --vendrel-font-mono: monospace; "
      "--vendrel-font-weight-regular: 400; --vendrel-font-weight-semibold: 600; --vendrel-text: #111; "
      "--vendrel-font-size-md: 15px; --vendrel-leading-md: 1.5; --vendrel-tracking-md: 0.1em; "
      "--vendrel-text-shadow: 0 1px 2px black } .light { --vendrel-text: #eee }");
  auto tokens = Tokens::root(sheet, {}, withTypography(typography));

  TextStyle plain = tokens->textAt(20);
  EXPECT_EQ(plain.family, "Inter Variable");
  EXPECT_EQ(plain.fallbacks, (std::vector<std::string>{"Arimo", "Noto Color Emoji", "Emoji Two"}));
  EXPECT_EQ(plain.features, typography->features);
  EXPECT_EQ(plain.weight, 400);
  EXPECT_EQ(plain.variations, (std::vector<FontVariation>{{"wght", 400}, {"opsz", 20}}));
  EXPECT_NEAR(*plain.height, 23.0 / 20, 1e-12);  // natural ascent 18 plus descent 5
  EXPECT_FALSE(plain.shadows);                   // dark text gets no shadow
  EXPECT_FALSE(plain.inherit);

  TextOptions monoOptions;
  monoOptions.height = 1.5;
  monoOptions.mono = true;
  monoOptions.weight = "semibold";
  TextStyle mono = tokens->textAt(20, monoOptions);
  EXPECT_FALSE(mono.family);
  EXPECT_FALSE(mono.features);
  EXPECT_EQ(mono.weight, 600);
  EXPECT_EQ(mono.variations, (std::vector<FontVariation>{{"wght", 600}}));
  EXPECT_EQ(mono.height, 1.5);

  TextStyle light = tokens->child({}, {"light"})->text("md");
  ASSERT_TRUE(light.shadows);
  EXPECT_EQ(light.shadows->size(), 1u);
  EXPECT_EQ(light.fontSize, 15);
  EXPECT_EQ(light.height, 1.5);
  EXPECT_DOUBLE_EQ(light.letterSpacing, 1.5);
  EXPECT_TRUE(light.inherit);
  setFaceMeasurer(nullptr);
}

}  // namespace
}  // namespace vendrel

#include "vendrel/src/components/tests/gallery.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <set>
#include <string>

#include "engine/ui/editable_text.h"
#include "vendrel/src/components/badge_section.h"
#include "vendrel/src/components/call_page_menu.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/pango_face_measurer.h"
#include "vendrel/src/components/tests/kit_gallery.h"
#include "vendrel/src/components/tests/test_support.h"
#include "vendrel/src/components/usage_ring_painter.h"
#include "vendrel/src/components/vendrel_color_picker.h"
#include "vendrel/src/components/vendrel_command_palette.h"
#include "vendrel/src/components/voice_changer_voice_row.h"

namespace vendrel {
namespace {

using namespace vendrel::testing;

// Renders the gallery for a person to look at: build/vendrel_gallery.png.
TEST(GalleryTest, RendersLightAndDarkToPng) {
  installPangoFaceMeasurer();
  ui::Harness h(kGallerySize, 1);
  h.pump(gallery());
  EXPECT_EQ(h.byType<VendrelToast>().size(), 4u);
  EXPECT_EQ(h.byType<AppIcon>().size(), 2u * (8 + 3));
  std::string path = std::string(ZELKO_BINARY_DIR) + "/vendrel_gallery.png";
  EXPECT_TRUE(h.writePng(path)) << path;
}

// Screenshots show the faces the sheet names, not a fallback: the first installed face of every family
// list is one the sheet names itself, and colour emoji are there for the text that carries them.
TEST(GalleryTest, TheFacesTheSheetNamesAreInstalled) {
  std::set<std::string> installed;
  PangoFontFamily** list = nullptr;
  int n = 0;
  pango_font_map_list_families(pango_cairo_font_map_get_default(), &list, &n);
  for (int i = 0; i < n; ++i)
    installed.insert(pango_font_family_get_name(list[i]));
  g_free(list);
  EXPECT_TRUE(installed.count("Noto Color Emoji"));

  struct Case {
    Attrs attrs;
    std::string list, face;
  } cases[] = {{{}, "vendrel-font-sans", "Inter"},
               {{}, "vendrel-font-mono", "JetBrains Mono"},
               {{{"font", "readable"}}, "vendrel-font-sans", "Arimo"}};
  for (const Case& c : cases) {
    auto tokens = Tokens::root(appSheet(), c.attrs);
    std::string first;
    for (const std::string& family : tokens->families(c.list))
      if (installed.count(family)) {
        first = family;
        break;
      }
    EXPECT_EQ(first, c.face) << c.list;
  }
}

// The kit's controls in light and dark and two accents: build/vendrel_kit_gallery.png.
TEST(GalleryTest, RendersTheKitInBothThemesAndTwoAccents) {
  installPangoFaceMeasurer();
  ui::FocusNode focus("gallery focus");
  ui::Harness h(kKitGallerySize, 1);
  h.pump(kitGallery(&focus));
  h.key(ui::keys::tab);  // the keyboard highlight, as a keyboard user sees the focused field
  focus.requestFocus();
  h.advance(ui::ms(300));
  EXPECT_EQ(h.byType<VendrelSwitch>().size(), 12u);
  EXPECT_EQ(h.byType<VendrelSegmentedControl>().size(), 8u);
  std::string path = std::string(ZELKO_BINARY_DIR) + "/vendrel_kit_gallery.png";
  EXPECT_TRUE(h.writePng(path)) << path;
}

// The colour picker in light and dark, each accent: build/vendrel_color_picker.png.
TEST(GalleryTest, RendersTheColourPicker) {
  installPangoFaceMeasurer();
  ui::Children panels;
  for (bool dark : {false, true}) {
    for (bool violet : {false, true}) {
      auto picker = make<VendrelColorPicker>();
      picker->defaultValue = violet ? "#E5484D" : "#5B7CFA";
      picker->swatches = {"#5B7CFA", "#E5484D", "#30A46C", "#F5D90A", "#8E4EC6", "#1A1A1A"};
      auto panel = make<BuildHere>([picker](ui::BuildContext& context) -> ui::Child {
        const Tokens& t = VendrelTheme::of(context);
        return make<ui::ColoredBox>(toUi(t.color("vendrel-bg")),
                                    make<ui::Padding>(ui::EdgeInsets::all(20), picker));
      });
      Attrs attrs{{"theme", dark ? "dark" : "light"}, {"platform", "desktop"}};
      if (violet) attrs["accent"] = "violet";
      panels.push_back(make<ui::Expanded>(
          make<VendrelTheme>(std::nullopt, twoAccentSheet(), attrs, plainTypography(), panel)));
    }
  }
  auto row = make<ui::Row>(panels);
  row->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  ui::Harness h({1440, 330}, 1);
  h.pump(row);
  EXPECT_EQ(h.byType<VendrelColorPicker>().size(), 4u);
  std::string path = std::string(ZELKO_BINARY_DIR) + "/vendrel_color_picker.png";
  EXPECT_TRUE(h.writePng(path)) << path;
}

namespace {

struct GalleryBadges : OwnBadges {
  std::vector<SpecialBadge> badges() const override {
    return {{"founder", "Founder", "Here from the first release", "star"},
            {"helper", "Helper", "Answered a hundred questions", "heart"}};
  }
  std::optional<std::string> showcase() const override { return "helper"; }
};
struct GalleryCall : SpaceCall {
  std::function<void(ui::BuildContext&)> invite() const override {
    return [](ui::BuildContext&) {};
  }
  std::function<void(ui::BuildContext&)> devices() const override {
    return [](ui::BuildContext&) {};
  }
  std::function<void(ui::BuildContext&)> settings() const override { return nullptr; }
  void leave() override {}
  std::vector<SpaceExtra> extras() const override {
    return {{"monitor", "Share screen", std::nullopt, [](ui::BuildContext&) {}, true},
            {"puzzle", "Soundboard", std::nullopt, [](ui::BuildContext&) {}, false}};
  }
};
struct GalleryChanger : VoiceChangerSource {};

}  // namespace

// The settings and call pieces built from the kit, light and dark: build/vendrel_pieces.png.
TEST(GalleryTest, RendersTheSettingsAndCallPieces) {
  installPangoFaceMeasurer();
  auto sheet = std::make_shared<const TokenSheet>(TokenSheet::parse(
      std::string(appTokenSheetText()) +
      ":root { --app-ink: #1d1d1f; --app-ink-3: #8a8a8e; --app-paper: #ffffff; --app-rule: #e4e4e7; }"
      "[data-theme='dark'] { --app-ink: #f2f2f3; --app-ink-3: #8e8e93; --app-paper: #1c1c1e; --app-rule: "
      "#3a3a3c; }"));
  auto badges = std::make_shared<GalleryBadges>();
  auto call = std::make_shared<GalleryCall>();
  static GalleryChanger changer;
  ui::Children panels;
  for (bool dark : {false, true}) {
    auto panel = make<BuildHere>([badges, call](ui::BuildContext& context) -> ui::Child {
      const Tokens& t = VendrelTheme::of(context);
      UsageRingPainter ring;
      ring.value = 0.62;
      ring.secondValue = 0.18;
      ring.marker = 0.9;
      ring.strokeWidth = 8;
      ring.trackColor = toUi(t.color("vendrel-segment-track"));
      ring.valueColor = toUi(t.color("vendrel-accent-solid"));
      ring.secondColor = toUi(t.color("vendrel-warning-solid"));
      ring.markerColor = toUi(t.color("vendrel-danger-solid"));
      auto gauge = make<ui::CustomPaint>([ring](ui::Canvas& c, ui::Size s) { ring.paint(c, s); }, nullptr,
                                         ui::Size{72, 72});
      auto settings = make<ui::Column>(
          ui::Children{make<BadgeSection>(badges), VoiceChangerVoiceRow::row(context, changer), gauge});
      settings->spacing = 16;
      settings->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
      settings->mainAxisSize = ui::MainAxisSize::min;
      auto row = make<ui::Row>(
          ui::Children{make<ui::SizedBox>(330.0, std::nullopt, settings),
                       make<ui::Align>(ui::Alignment::topLeft(), make<CallPageMenu>(call, [] {}))});
      row->spacing = 24;
      row->crossAxisAlignment = ui::CrossAxisAlignment::start;
      return make<ui::ColoredBox>(
          toUi(t.color("vendrel-bg")),
          make<ui::Padding>(ui::EdgeInsets::all(20), make<VendrelTextInk>(t.color("vendrel-text"), row)));
    });
    panels.push_back(make<ui::Expanded>(make<VendrelTheme>(
        std::nullopt, sheet, Attrs{{"theme", dark ? "dark" : "light"}}, plainTypography(), panel)));
  }
  auto both = make<ui::Row>(panels);
  both->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  ui::Harness h({1360, 420}, 1);
  h.pump(both);
  EXPECT_EQ(h.byType<CallPageMenu>().size(), 2u);
  std::string path = std::string(ZELKO_BINARY_DIR) + "/vendrel_pieces.png";
  EXPECT_TRUE(h.writePng(path)) << path;
}

// A word picked with a long press in a field: handles on the word, the toolbar above it.
// build/vendrel_field_selection_<theme>.png.
TEST(GalleryTest, RendersAFieldSelection) {
  installPangoFaceMeasurer();
  for (bool dark : {false, true}) {
    auto input = make<VendrelInput>(VendrelFieldSize::lg, VendrelInputType::text);
    input->value = "Meet at the wonderful old harbour";
    auto page = make<BuildHere>([input](ui::BuildContext& context) -> ui::Child {
      const Tokens& t = VendrelTheme::of(context);
      return make<ui::ColoredBox>(
          toUi(t.color("vendrel-bg")),
          make<ui::Padding>(
              ui::EdgeInsets{24, 70, 24, 24},
              make<ui::Align>(ui::Alignment::topLeft(), make<ui::SizedBox>(360.0, std::nullopt, input))));
    });
    ui::Harness h({420, 170}, 1);
    h.pump(make<VendrelTheme>(std::nullopt, twoAccentSheet(),
                              Attrs{{"theme", dark ? "dark" : "light"}, {"platform", "desktop"}},
                              plainTypography(), page));
    ui::Rect field = h.byType<ui::EditableText>().rect();
    int p = h.down({field.left + 150, field.center().y}, ui::PointerKind::touch);
    h.advance(ui::ms(600));
    h.up(p, ui::PointerKind::touch);
    h.advance(ui::ms(300));
    EXPECT_TRUE(h.byText("Copy").found());
    EXPECT_TRUE(h.byKey("selection-handle-left").found());
    std::string path =
        std::string(ZELKO_BINARY_DIR) + "/vendrel_field_selection_" + (dark ? "dark" : "light") + ".png";
    EXPECT_TRUE(h.writePng(path)) << path;
  }
}

// The command palette open over a window, light and dark: build/vendrel_palette_<theme>.png.
TEST(GalleryTest, RendersTheCommandPalette) {
  installPangoFaceMeasurer();
  for (bool dark : {false, true}) {
    std::vector<CommandDescriptor> commands;
    const char* people[] = {"Ada Lovelace", "Bruno Okafor", "Chiara Rossi", "Dmitri Petrov",
                            "Hana Sato, Ilse Kraus, Jonas Meyer, Farah Haddad and the weekend hiking group"};
    for (int i = 0; i < 5; ++i) {
      CommandDescriptor c;
      c.id = "c:" + std::to_string(i);
      c.title = people[i];
      c.group = "Conversations";
      c.keywords = std::string(people[i]).substr(0, 3) + "@example.org";
      if (i == 1) c.hint = "Unread";
      commands.push_back(c);
    }
    for (const char* place : {"Settings", "Calls", "Files"}) {
      CommandDescriptor c;
      c.id = std::string("go:") + place;
      c.title = place;
      c.group = "Go to";
      if (std::string(place) == "Settings") c.shortcut = "Ctrl ,";
      commands.push_back(c);
    }
    auto palette = make<VendrelCommandPalette>(
        true, [](bool) {}, commands, [](const std::string&) {});
    palette->placeholder = "Jump to a conversation or a place…";
    palette->empty = make<ui::Text>("Nothing by that name");
    palette->hint = make<VendrelCommandPaletteHint>();
    auto window = make<BuildHere>([palette](ui::BuildContext& context) -> ui::Child {
      const Tokens& t = VendrelTheme::of(context);
      ui::TextStyle text = toUi(t.text("md", t.color("vendrel-text")));
      auto lines = make<ui::Column>(ui::Children{
          make<ui::Text>("Conversations", toUi(t.text("lg", t.color("vendrel-text"), "semibold"))),
          make<ui::Text>("Ada Lovelace — see you at the relay tomorrow", text),
          make<ui::Text>("Bruno Okafor — the files are up", text), palette});
      lines->spacing = 14;
      lines->crossAxisAlignment = ui::CrossAxisAlignment::start;
      return make<ui::ColoredBox>(toUi(t.color("vendrel-bg")),
                                  make<ui::Padding>(ui::EdgeInsets::all(24), lines));
    });
    ui::Harness h({900, 620}, 1);
    h.pump(make<VendrelTheme>(std::nullopt, appSheet(),
                              Attrs{{"theme", dark ? "dark" : "light"}, {"platform", "desktop"}},
                              plainTypography(), window));
    h.advance(ui::ms(400));
    // Light with a query and its highlights, dark before typing (long titles end in an ellipsis).
    if (!dark) h.typeText("a");
    h.advance(ui::ms(100));
    ASSERT_NE(h.root().focus().primaryFocus(), nullptr);
    EXPECT_TRUE(h.byText(dark ? "Calls" : "lls").found());  // with a query, "Calls" has its "a" highlighted
    std::string path =
        std::string(ZELKO_BINARY_DIR) + "/vendrel_palette_" + (dark ? "dark" : "light") + ".png";
    EXPECT_TRUE(h.writePng(path)) << path;
  }
}

}  // namespace
}  // namespace vendrel

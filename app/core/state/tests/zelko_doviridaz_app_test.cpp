#include "app/core/state/zelko_doviridaz_app.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/state/app_state.h"
#include "app/core/state/ink_overrides.h"
#include "app/core/state/root_seams.h"
#include "app/core/state/system_bars.h"
#include "app/core/state/zelko_typography.h"
#include "app/core/words/tests/words_fixture.h"
#include "app/core/words/tr.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/toast.h"
#include "vendrel/src/tokens/app_sheet.h"

namespace core {
namespace {

namespace ui = engine::ui;

// What a screen at the bottom of the root sees.
struct Seen {
  bool rightToLeft = false;
  std::string theme;
  double textScale = 0;
  bool segmentHook = false;
  bool lightBarIcons = false;
  bool toasts = false;
  std::vector<std::string> features;
};

ui::Child probe(Seen* seen) {
  return std::make_shared<vendrel::BuildHere>([seen](ui::BuildContext& context) -> ui::Child {
    seen->rightToLeft = vendrel::VendrelDirectionality::isRightToLeft(context);
    const auto tokens = vendrel::VendrelTheme::maybeOf(context);
    seen->theme = tokens ? tokens->attrs().at("theme") : "";
    seen->features.clear();
    if (tokens)
      for (const auto& f : tokens->typography().features)
        seen->features.push_back(f.tag);
    seen->textScale = ui::MediaData::of(context).textScale;
    const auto* overrides = vendrel::VendrelOverrides::maybeOf(context);
    seen->segmentHook = overrides && overrides->segment;
    const auto* bars = context.dependOn<SystemBarsAnnotation>();
    seen->lightBarIcons = bars && bars->style.lightIcons;
    try {
      vendrel::VendrelToast::of(context);
      seen->toasts = true;
    } catch (const std::logic_error&) {
      seen->toasts = false;
    }
    return std::make_shared<ui::Text>("home");
  });
}

class RootTest : public WordsFixture {
 protected:
  void SetUp() override {
    WordsFixture::SetUp();
    sms.install(std::make_shared<MemoryCalls>());
  }
  void TearDown() override {
    rootSeams() = RootSeams{};
    setRetroSegmentBuilder(nullptr);
    WordsFixture::TearDown();
  }

  Sms sms;
  AppState settings{sms};
  ui::Harness h{{320, 200}};
  Seen seen;
};

TEST_F(RootTest, ShowsHomeUnderTheThemeAndFollowsTheSettings) {
  h.pump(std::make_shared<ZelkoDoviridazApp>(settings, probe(&seen)));
  EXPECT_TRUE(h.byText("home").found());
  EXPECT_EQ(seen.theme, "light");
  EXPECT_EQ(seen.textScale, 1);
  EXPECT_TRUE(seen.toasts);
  EXPECT_FALSE(seen.lightBarIcons);
  EXPECT_EQ(seen.features, (std::vector<std::string>{"cv11", "ss01"}));

  settings.setTheme("dark");
  settings.setTextPercent(130);
  h.pump();
  EXPECT_EQ(seen.theme, "dark");
  EXPECT_DOUBLE_EQ(seen.textScale, 1.3);
  EXPECT_TRUE(seen.lightBarIcons);
}

TEST_F(RootTest, RightToLeftLanguagesTurnTheWholeTree) {
  write("ur", R"({"archived": "محفوظ شدہ"})");
  write("hi", R"({"archived": "संग्रहीत"})");
  h.pump(std::make_shared<ZelkoDoviridazApp>(settings, probe(&seen)));
  struct Case {
    const char* language;
    bool rightToLeft;
  } cases[] = {{"ur", true}, {"hi", false}, {"he", true}, {"en", false}};
  for (const Case& c : cases) {
    use(c.language);
    h.pump();
    EXPECT_EQ(seen.rightToLeft, c.rightToLeft) << c.language;
  }
}

TEST_F(RootTest, RetroSegmentsOnlyUnderBevelledChrome) {
  setRetroSegmentBuilder([](ui::BuildContext&, const vendrel::SegmentLook&) -> ui::Child {
    return std::make_shared<ui::SizedBox>(1, 1);
  });
  static const auto bevelled = std::make_shared<const vendrel::TokenSheet>(vendrel::TokenSheet::parseAll(
      {vendrel::appTokenSheetText(), ":root { --app-chrome-style:  bevel ; }"}));
  rootSeams().sheet = [](const AppState& s) {
    return s.choice("look", "") == "retro" ? bevelled : kitSheet();
  };

  h.pump(std::make_shared<ZelkoDoviridazApp>(settings, probe(&seen)));
  EXPECT_FALSE(seen.segmentHook);
  settings.set("look", "retro");
  h.pump();
  EXPECT_TRUE(seen.segmentHook);
  setRetroSegmentBuilder(nullptr);  // no retro chrome built: segments keep their own look
  settings.set("sounds", "off");
  h.pump();
  EXPECT_FALSE(seen.segmentHook);
}

TEST_F(RootTest, GatesWrapTheNavigatorInOrder) {
  std::vector<std::string> order;
  auto mark = [&order](std::string name) {
    return [&order, name](ui::Child child) {
      order.push_back(name);
      return child;
    };
  };
  rootSeams().callPipFrame = mark("pip");
  rootSeams().appLockGate = mark("lock");
  rootSeams().requiredVersionGate = mark("version");
  rootSeams().callNotes = [&](const ui::GlobalKey& key, ui::Child child) {
    order.push_back(&key == &rootNavigator() ? "notes" : "notes without the navigator");
    return child;
  };
  h.pump(std::make_shared<ZelkoDoviridazApp>(settings, probe(&seen)));
  EXPECT_EQ(order, (std::vector<std::string>{"pip", "notes", "lock", "version"}));  // innermost first
  EXPECT_TRUE(h.byText("home").found());
}

// A picture to look at: a Hebrew interface in the dark theme, with a toast over the home screen.
TEST_F(RootTest, PictureOfAToastInAHebrewDarkInterface) {
  ui::MediaData media;
  media.size = {480, 320};
  h.root().setMedia(media);
  h.resize({480, 320});
  settings.setTheme("dark");
  use("he");
  vendrel::VendrelToastController* toasts = nullptr;
  auto home = std::make_shared<vendrel::BuildHere>([&toasts](ui::BuildContext& context) -> ui::Child {
    toasts = &vendrel::VendrelToast::of(context);
    return std::make_shared<ui::Center>(std::make_shared<Tr>("Archived"));
  });
  h.pump(std::make_shared<ZelkoDoviridazApp>(settings, home));
  ASSERT_NE(toasts, nullptr);
  toasts->toast(std::make_shared<Tr>("Archived"), std::nullopt, vendrel::VendrelToastTone::success);
  h.advance(ui::ms(600));
  EXPECT_EQ(h.byText("בארכיון").size(), 2u);
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/core_root_hebrew_toast.png"));
}

TEST(TypographyTest, OneRecordPerChoiceWithTheSetsEmojiFont) {
  setEmojiFontLookup([](std::string_view choice) -> std::optional<std::string> {
    if (choice == "test-noto") return "Noto Color Emoji";
    return std::nullopt;
  });
  const auto noto = zelkoTypography("test-noto");
  const auto plain = zelkoTypography("test-system");
  EXPECT_NE(noto, plain);
  EXPECT_EQ(zelkoTypography("test-noto"), noto);
  ASSERT_EQ(noto->features.size(), 2u);
  EXPECT_EQ(noto->features[0].tag, "cv11");
  EXPECT_EQ(noto->features[1].tag, "ss01");
  EXPECT_EQ(noto->fallbacks.size(), 4u);
  EXPECT_EQ(noto->fallbacks.at("Atkinson Hyperlegible Next Variable"),
            std::vector<std::string>{"Noto Color Emoji"});
  EXPECT_TRUE(plain->fallbacks.empty());
  setEmojiFontLookup(nullptr);
}

TEST(ZelkoAttrsTest, ThemeLookAndFontChoices) {
  Sms sms;
  AppState settings(sms);
  using A = std::map<std::string, std::string>;
  EXPECT_EQ(zelkoAttrs(settings, "mobile"), (A{{"platform", "mobile"}, {"look", "zelko"}}));
  settings.setTheme("dark");
  settings.setFont("readable");
  settings.setLook("sharp");
  EXPECT_EQ(zelkoAttrs(settings, "desktop"),
            (A{{"platform", "desktop"}, {"look", "sharp"}, {"theme", "dark"}, {"font", "readable"}}));
}

}  // namespace
}  // namespace core

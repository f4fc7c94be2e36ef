#include "app/doviridaz/ui/thread/translated_card.h"

#include <gtest/gtest.h>

#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;

ShownText translation(bool busy = false) {
  ShownText t;
  t.text = "Where is the station?";
  t.original = "¿Dónde está la estación?";
  t.note = "Translated from Spanish";
  t.swappedNote = "English translation";
  t.busy = busy;
  return t;
}

TEST(ShownView, SwapsOnlyWithAnOriginalAndNotWhileBusy) {
  struct Case {
    ShownView view;
    bool swapped;
    std::string bubble;
    std::optional<std::string> card, heading;
    std::string word;
  } cases[] = {
      {{"k", translation(), false},
       false,
       "Where is the station?",
       "¿Dónde está la estación?",
       "Translated from Spanish",
       "Show original"},
      {{"k", translation(), true},
       true,
       "¿Dónde está la estación?",
       "Where is the station?",
       "English translation",
       "Swap back"},
      {{"k", translation(true), true},
       false,
       "Where is the station?",
       "¿Dónde está la estación?",
       "Translated from Spanish",
       "Show original"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.view.swapped(), c.swapped);
    EXPECT_EQ(c.view.bubble(), c.bubble);
    EXPECT_EQ(c.view.card(), c.card);
    EXPECT_EQ(c.view.heading(), c.heading);
    EXPECT_EQ(c.view.word(), c.word);
  }
  ShownText noteOnly;
  noteOnly.text = "hi";
  noteOnly.note = "Checked";
  ShownView plain{"k", noteOnly, true};
  EXPECT_FALSE(plain.swapped());
  EXPECT_EQ(plain.card(), std::nullopt);
  EXPECT_EQ(plain.bubble(), "hi");
  EXPECT_EQ(noteOnly.toJson().size(), 4u);
  EXPECT_TRUE(noteOnly.toJson()["original"].is_null());
  EXPECT_TRUE(noteOnly.same(noteOnly));
  EXPECT_FALSE(noteOnly.same(std::nullopt));
}

TEST(OriginalLine, NamesWhatTheOtherVersionIs) {
  EXPECT_EQ(OriginalLine(ShownView{"k", translation(), true}).label(), "translation");
  EXPECT_EQ(OriginalLine(ShownView{"k", translation(), false}).label(), "translated from Spanish");
  ShownText bare;
  bare.text = "x";
  EXPECT_EQ(OriginalLine(ShownView{"k", bare, false}).label(), "");
}

TEST(OriginalCard, ShowsTheNoteTheLinkAndTheOtherVersion) {
  ui::Harness h({360, 200});
  auto card = std::make_shared<OriginalCard>(ShownView{"k", translation(), false}, 300, false, 0.88);
  h.pump(settings::testing::themed(std::make_shared<ui::Align>(ui::Alignment{-1, -1}, card)));
  h.settle();
  EXPECT_TRUE(h.byText("Translated from Spanish").found());
  EXPECT_TRUE(h.byText("Show original").found());
  EXPECT_TRUE(h.byText("¿Dónde está la estación?").found());
  h.writePng(::testing::TempDir() + "original_card.png");
}

}  // namespace
}  // namespace doviridaz

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/editable_text.h"
#include "engine/ui/semantics.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/tests/test_support.h"
#include "vendrel/src/components/vendrel_color_picker.h"

namespace vendrel {
namespace {

using namespace vendrel::testing;

class ColorPickerTest : public ::testing::Test {
 protected:
  void show(std::string first, std::vector<std::string> swatches = {}) {
    auto picker = make<VendrelColorPicker>();
    picker->defaultValue = std::move(first);
    picker->swatches = std::move(swatches);
    picker->onChanged = [this](const std::string& hex) { changed.push_back(hex); };
    picker->onCommit = [this](const std::string& hex) { committed.push_back(hex); };
    h.pump(
        themed(make<ui::Align>(ui::Alignment::topLeft(), make<ui::SizedBox>(326.0, std::nullopt, picker))));
  }
  std::string hexShown() {
    return static_cast<const ui::EditableText&>(h.byType<ui::EditableText>().first().component())
        .controller->text();
  }
  // The slider of a channel: the row under its label.
  ui::Rect slider(const std::string& label) {
    ui::Rect l = h.byText(label).rect();
    return {l.left, l.bottom() + 4, 326, 26};
  }
  std::string spoken(const std::string& channel) {
    h.root().semantics().update(*h.root().rootElement());
    const ui::SemanticsNode* n = h.root().semantics().root().find([&](const ui::SemanticsNode& n) {
      return n.properties.role == ui::SemanticsRole::slider && n.properties.label == channel;
    });
    return n ? n->properties.value : "?";
  }
  std::vector<std::string> changed, committed;
  ui::Harness h{{400, 400}};
};

TEST_F(ColorPickerTest, OpensOnItsFirstColourWithoutReporting) {
  show("#DCE8FB");
  EXPECT_EQ(hexShown(), "#DCE8FB");
  EXPECT_TRUE(changed.empty());
  show("abc");
  // A new picker needs a new key to start again; this one keeps its colour.
  ui::Harness fresh{{400, 400}};
  auto picker = make<VendrelColorPicker>();
  picker->defaultValue = "abc";
  fresh.pump(themed(make<ui::SizedBox>(326.0, std::nullopt, picker)));
  EXPECT_EQ(static_cast<const ui::EditableText&>(fresh.byType<ui::EditableText>().first().component())
                .controller->text(),
            "#5B7CFA");
}

TEST_F(ColorPickerTest, DraggingReportsEveryMoveAndCommitsOnceOnRelease) {
  show("#5B7CFA");
  ui::Rect chroma = slider("Chroma");
  h.drag({chroma.left + 60, chroma.center().y}, {120, 0}, 6);
  h.settle();
  EXPECT_GE(changed.size(), 4u);
  ASSERT_EQ(committed.size(), 1u);
  EXPECT_EQ(committed.back(), changed.back());
}

TEST_F(ColorPickerTest, ATapJumpsAndCommits) {
  show("#5B7CFA");
  ui::Rect lightness = slider("Lightness");
  h.tap({lightness.left + 13, lightness.center().y});  // the far left: lightness 0
  ASSERT_EQ(committed.size(), 1u);
  EXPECT_EQ(spoken("Lightness"), "0%");
  EXPECT_EQ(hexShown(), committed[0]);
}

TEST_F(ColorPickerTest, AGreyKeepsItsChromaWhenTheHueMoves) {
  show("#808080");
  ui::Rect hue = slider("Hue");
  h.tap({hue.center().x, hue.center().y});
  ASSERT_EQ(committed.size(), 1u);
  EXPECT_EQ(committed[0], "#808080");
}

TEST_F(ColorPickerTest, OutOfGamutShowsTheNoteAndTheClippedColour) {
  show("#FFFFFF");
  EXPECT_FALSE(h.byText(VendrelColorPicker::kGamutNote).found());
  ui::Rect chroma = slider("Chroma");
  h.tap({chroma.right() - 13, chroma.center().y});
  EXPECT_TRUE(h.byText(VendrelColorPicker::kGamutNote).found());
  EXPECT_EQ(hexShown(), committed.back());
  EXPECT_EQ(spoken("Chroma"), "0.370");  // the sliders keep the chosen values
}

TEST_F(ColorPickerTest, AnUnreadableHexChangesNothing) {
  show("#5B7CFA");
  h.tap(h.byType<ui::EditableText>().center());
  h.key(ui::keys::end);
  h.typeText("ZZ");
  h.key(ui::keys::enter);
  EXPECT_TRUE(committed.empty());
  EXPECT_EQ(hexShown(), "#5B7CFAZZ");
}

TEST_F(ColorPickerTest, TheCurrentSwatchHasTheStrongerBorder) {
  show("#5B7CFA", {"#5B7CFA", "#E5484D", "not a colour"});
  EXPECT_EQ(h.byType<VendrelPressable>().size(), 2u);
  h.tap(h.byKey("swatch #E5484D"));
  EXPECT_EQ(committed, std::vector<std::string>{"#E5484D"});
  auto borderOf = [&](const std::string& key) {
    ui::Element* e = &h.byKey(key).first();
    double width = 0;
    std::function<void(ui::Element&)> walk = [&](ui::Element& el) {
      if (auto* box = dynamic_cast<const ui::DecoratedBox*>(&el.component()))
        width = box->decoration.borderWidth;
      el.visitChildren(walk);
    };
    walk(*e);
    return width;
  };
  EXPECT_EQ(borderOf("swatch #E5484D"), 2);
  EXPECT_EQ(borderOf("swatch #5B7CFA"), 1);
}

TEST(HexTest, ReadsAndWritesSixDigits) {
  EXPECT_EQ(VendrelColorPicker::hexOf(Color{1, 0.5, 0, 0.3}), "#FF8000");
  EXPECT_TRUE(VendrelColorPicker::parseHex("  #dce8fb "));
  EXPECT_TRUE(VendrelColorPicker::parseHex("DCE8FB"));
  EXPECT_FALSE(VendrelColorPicker::parseHex("#DCE"));
  EXPECT_FALSE(VendrelColorPicker::parseHex("#DCE8FBAA"));
  EXPECT_FALSE(VendrelColorPicker::parseHex("#GGGGGG"));
  EXPECT_FALSE(VendrelColorPicker::parseHex(""));
}

}  // namespace
}  // namespace vendrel

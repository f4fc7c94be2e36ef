#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/editable_text.h"
#include "engine/ui/focus.h"
#include "engine/ui/semantics.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/tests/test_support.h"
#include "vendrel/src/components/vendrel_command_palette.h"
#include "vendrel/src/components/vendrel_kbd.h"

namespace vendrel {
namespace {

using namespace vendrel::testing;

CommandDescriptor command(std::string id, std::string title, std::string group,
                          std::optional<std::string> keywords = {}) {
  CommandDescriptor c;
  c.id = std::move(id);
  c.title = std::move(title);
  c.group = std::move(group);
  c.keywords = std::move(keywords);
  return c;
}

// The owner: keeps the open flag, and a button that had focus before the palette opened.
class PaletteTest : public ::testing::Test {
 protected:
  void show() {
    auto palette = make<VendrelCommandPalette>(
        open,
        [this](bool v) {
          log.push_back(v ? "open" : "close");
          open = v;
          show();
        },
        commands, [this](const std::string& id) { log.push_back("run " + id); });
    palette->placeholder = "Jump to a conversation or a place…";
    palette->empty = make<ui::Text>("Nothing by that name");
    palette->hint = make<VendrelCommandPaletteHint>();
    auto button = make<VendrelPressable>([](ui::BuildContext&, const PressState&) -> ui::Child {
      return make<ui::SizedBox>(80.0, 30.0, make<ui::Text>("Before"));
    });
    button->onTap = [] {};
    button->focusNode = &before;
    button->semanticLabel = "Before";
    auto column = make<ui::Column>(ui::Children{button, palette});
    column->crossAxisAlignment = ui::CrossAxisAlignment::start;
    h.pump(themed(column));
  }
  void openPalette() {
    open = true;
    show();
    h.advance(ui::ms(400));
  }
  std::string current() {
    h.root().semantics().update(*h.root().rootElement());
    const ui::SemanticsNode* n = h.root().semantics().root().find(
        [](const ui::SemanticsNode& n) { return n.properties.selected.value_or(false); });
    return n ? n->properties.label : "none";
  }
  void type(const std::string& text) {
    h.typeText(text);
    h.settle();
  }

  std::vector<CommandDescriptor> commands{
      command("c:1", "Ada Lovelace", "Conversations", "ada@example.org"),
      command("c:2", "Bruno Okafor", "Conversations", "bruno@example.org"),
      command("go:settings", "Settings", "Go to")};
  bool open = false;
  std::vector<std::string> log;
  ui::FocusNode before{"before"};
  ui::Harness h{{900, 700}};
};

TEST_F(PaletteTest, OpeningClearsTheLastQueryAndPutsTheCursorOnTheFirstMatch) {
  openPalette();
  EXPECT_TRUE(h.byText("Ada Lovelace").found());
  EXPECT_EQ(current(), "Ada Lovelace");
  type("set");
  EXPECT_EQ(current(), "Settings");
  h.key(ui::keys::escape);
  EXPECT_EQ(log.back(), "close");
  EXPECT_FALSE(h.byText("Settings").found());
  openPalette();
  EXPECT_EQ(current(), "Ada Lovelace");
  EXPECT_TRUE(h.byText("Bruno Okafor").found());
}

TEST_F(PaletteTest, NothingMatchingShowsTheEmptyTextAndEnterDoesNothing) {
  openPalette();
  type("zzz");
  EXPECT_TRUE(h.byText("Nothing by that name").found());
  h.root().semantics().update(*h.root().rootElement());
  const ui::SemanticsNode* field = h.root().semantics().root().find(
      [](const ui::SemanticsNode& n) { return n.properties.role == ui::SemanticsRole::textField; });
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->properties.controls.empty());
  EXPECT_EQ(field->properties.expanded, true);
  h.key(ui::keys::enter);
  EXPECT_TRUE(log.empty());
}

TEST_F(PaletteTest, ArrowsWrapAndHomeEndJump) {
  openPalette();
  h.key(ui::keys::end);
  EXPECT_EQ(current(), "Settings");
  h.key(ui::keys::down);
  EXPECT_EQ(current(), "Ada Lovelace");
  h.key(ui::keys::up);
  EXPECT_EQ(current(), "Settings");
  h.key(ui::keys::home);
  EXPECT_EQ(current(), "Ada Lovelace");
  h.key(ui::keys::down);
  h.key(ui::keys::enter);
  EXPECT_EQ(log, (std::vector<std::string>{"close", "run c:2"}));
}

TEST_F(PaletteTest, AClickRunsOnPressAndOnlyOnceATouchOnRelease) {
  openPalette();
  ui::Offset at = h.byText("Settings").center();
  int p = h.down(at, ui::PointerKind::mouse);
  h.pump();
  EXPECT_EQ(log, (std::vector<std::string>{"close", "run go:settings"}));
  h.up(p, ui::PointerKind::mouse);
  h.settle();
  EXPECT_EQ(log.size(), 2u);
  log.clear();
  openPalette();
  at = h.byText("Bruno Okafor").center();
  p = h.down(at, ui::PointerKind::touch);
  h.pump();
  EXPECT_TRUE(log.empty());
  h.up(p, ui::PointerKind::touch);
  h.settle();
  EXPECT_EQ(log, (std::vector<std::string>{"close", "run c:2"}));
}

TEST_F(PaletteTest, FocusGoesToTheQueryAndComesBackOnClose) {
  show();
  before.requestFocus();
  h.settle();
  openPalette();
  ASSERT_NE(h.root().focus().primaryFocus(), nullptr);
  EXPECT_EQ(h.root().focus().primaryFocus()->debugLabel, "VendrelCommandPalette query");
  h.key(ui::keys::escape);
  h.settle();
  EXPECT_TRUE(before.hasPrimaryFocus());
}

TEST_F(PaletteTest, TabFromNowhereLandsInTheQuery) {
  openPalette();
  h.root().focus().focus(nullptr);
  h.key(ui::keys::tab);
  ASSERT_NE(h.root().focus().primaryFocus(), nullptr);
  EXPECT_EQ(h.root().focus().primaryFocus()->debugLabel, "VendrelCommandPalette query");
}

TEST_F(PaletteTest, BackActionAndBackdropClose) {
  openPalette();
  EXPECT_TRUE(h.root().backAction());
  EXPECT_EQ(log, std::vector<std::string>{"close"});
  EXPECT_FALSE(h.root().backAction());
  openPalette();
  h.tap(ui::Offset{10, 690});
  EXPECT_EQ(log.back(), "close");
}

TEST_F(PaletteTest, AKeywordOnlyMatchShowsTheSnippetAndTheTitle) {
  openPalette();
  type("bruno@");
  EXPECT_TRUE(h.byText("bruno@").found());
  EXPECT_TRUE(h.byText(" \u00b7 ").found());
  EXPECT_TRUE(h.byText("Bruno Okafor").found());
}

TEST_F(PaletteTest, ReducedMotionShowsThePanelWholeFromTheFirstFrame) {
  ui::MediaData media = h.root().media();
  media.reduceMotion = true;
  h.root().setMedia(media);
  open = true;
  show();
  h.pump();
  bool whole = false;
  for (ui::Element* e : h.byType<ui::Opacity>().elements)
    whole = whole || static_cast<const ui::Opacity&>(e->component()).opacity == 1;
  EXPECT_TRUE(whole);
  auto& t = static_cast<const ui::Transform&>(h.byType<ui::Transform>().first().component());
  EXPECT_DOUBLE_EQ(t.matrix.m.xx, 1);
}

TEST_F(PaletteTest, ShortcutsShowAsKeyCapsAndLongListsStayLazy) {
  commands.clear();
  for (int i = 0; i < 2000; ++i)
    commands.push_back(command("c:" + std::to_string(i), "Person " + std::to_string(i), "Conversations"));
  commands[0].shortcut = "Ctrl K";
  openPalette();
  EXPECT_TRUE(h.byType<VendrelKbd>().found());
  EXPECT_LT(h.byType<VendrelPressable>().size(), 200u);
  h.key(ui::keys::end);
  h.settle();
  EXPECT_EQ(current(), "Person 1999");
  EXPECT_TRUE(h.byText("Person 1999").found());
}

TEST_F(PaletteTest, TheQueryKeepsFocusAsTheFirstLetterReplacesThePlaceholder) {
  openPalette();
  auto& field = static_cast<const ui::EditableText&>(h.byType<ui::EditableText>().first().component());
  EXPECT_EQ(field.selectionColor.a > 0, true);  // drawn as focused
  type("a");
  ASSERT_NE(h.root().focus().primaryFocus(), nullptr);
  EXPECT_EQ(h.root().focus().primaryFocus()->debugLabel, "VendrelCommandPalette query");
}

// Open, the palette is all a screen reader reaches; closed, the page is back.
TEST_F(PaletteTest, WhileOpenThePageBehindIsHiddenFromScreenReaders) {
  show();
  auto reachable = [this](const std::string& label) {
    h.root().semantics().update(*h.root().rootElement());
    return h.root().semantics().findByLabel(label) != nullptr;
  };
  EXPECT_TRUE(reachable("Before"));
  openPalette();
  EXPECT_FALSE(reachable("Before"));
  EXPECT_TRUE(reachable(VendrelCommandPalette::labelIn("en")));
  EXPECT_NE(current(), "none");
  h.key(ui::keys::escape);
  h.settle();
  EXPECT_TRUE(reachable("Before"));
}

// The opening fade shows one blurred picture of the window behind; the live blur takes over once the
// fade is done. Mid-fade it is written to build/vendrel_palette_opening.png.
TEST_F(PaletteTest, TheOpeningFadeShowsABlurredPictureOfTheWindowBehind) {
  show();
  open = true;
  show();
  h.pump();
  h.pump();
  EXPECT_FALSE(h.byType<GlassBackdrop>().found());
  EXPECT_TRUE(h.byKey(ui::Key("vendrel-palette-behind")).found());
  h.advance(ui::ms(60));
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/vendrel_palette_opening.png"));
  h.advance(ui::ms(400));
  EXPECT_TRUE(h.byType<GlassBackdrop>().found());
  EXPECT_FALSE(h.byKey(ui::Key("vendrel-palette-behind")).found());
  // Closing and opening again takes a new picture.
  h.key(ui::keys::escape);
  h.settle();
  open = true;
  show();
  h.pump();
  h.pump();
  EXPECT_TRUE(h.byKey(ui::Key("vendrel-palette-behind")).found());
  h.advance(ui::ms(400));
}

TEST_F(PaletteTest, WithReducedMotionNoPictureIsTaken) {
  auto media = h.root().media();
  media.reduceMotion = true;
  h.root().setMedia(media);
  show();
  open = true;
  show();
  for (int frame = 0; frame < 3; ++frame) {
    h.pump();
    EXPECT_FALSE(h.byKey(ui::Key("vendrel-palette-behind")).found());
  }
}

TEST(PaletteTextTest, LabelsAndHintsByLanguage) {
  EXPECT_EQ(VendrelCommandPalette::labelIn("de"), "Befehlspalette");
  EXPECT_EQ(VendrelCommandPalette::labelIn("it"), "Command palette");
  EXPECT_EQ(VendrelCommandPalette::hintIn("fr"), "↑↓ pour naviguer · ↵ pour exécuter · échap pour fermer");
  EXPECT_EQ(std::string(VendrelCommandPalette::widthOf(VendrelCommandPaletteSize::md)), "32rem");
}

}  // namespace
}  // namespace vendrel

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/editable_text.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/semantics.h"
#include "vendrel/src/components/kit_box_painter.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/tests/test_support.h"
#include "vendrel/src/components/text_selection_toolbar.h"
#include "vendrel/src/components/vendrel_field_core.h"
#include "vendrel/src/components/vendrel_input.h"
#include "vendrel/src/components/vendrel_locale.h"
#include "vendrel/src/components/vendrel_search_field.h"

namespace vendrel {
namespace {

using namespace vendrel::testing;

// A field core whose owner keeps (or ignores) the text, with every callback recorded.
class FieldTest : public ::testing::Test {
 protected:
  std::shared_ptr<VendrelFieldCore> core() {
    auto field = make<VendrelFieldCore>([this](const Tokens& t, const FieldStatus& s) {
      statuses.push_back(s);
      return VendrelInput::lookOf(t, s);
    });
    field->onChanged = [this](const std::string& text) { changes.push_back(text); };
    field->onFocusChange = [this](bool f) { focusReports.push_back(f); };
    field->placeholder = "Name";
    field->semanticLabel = "Your name";
    return field;
  }
  void show(ui::Child field) {
    h.pump(themed(make<ui::Align>(
        ui::Alignment::topLeft(),
        make<ui::Padding>(ui::EdgeInsets::all(40), make<ui::SizedBox>(240.0, std::nullopt, field)))));
  }
  ui::TextEditingController& shownController() {
    return *static_cast<const ui::EditableText&>(h.byType<ui::EditableText>().first().component()).controller;
  }
  void touchTap(ui::Offset at) {
    int p = h.down(at, ui::PointerKind::touch);
    h.up(p, ui::PointerKind::touch);
    h.pump();
    h.settle();
  }
  void touchLongPress(ui::Offset at) {
    int p = h.down(at, ui::PointerKind::touch);
    h.advance(ui::ms(600));
    h.up(p, ui::PointerKind::touch);
    h.settle();
  }
  const ui::SemanticsNode* fieldNode() {
    h.root().semantics().update(*h.root().rootElement());
    return h.root().semantics().root().find(
        [](const ui::SemanticsNode& n) { return n.properties.role == ui::SemanticsRole::textField; });
  }

  // Declared last so the window goes first: fields report their last focus change as they leave.
  std::vector<std::string> changes;
  std::vector<bool> focusReports;
  std::vector<FieldStatus> statuses;
  ui::Harness h{{400, 200}};
};

TEST_F(FieldTest, ControlledFieldRevertsAnEditItsOwnerIgnores) {
  auto field = core();
  field->value = "abc";
  show(field);
  h.tap(h.byType<ui::EditableText>().center());
  ui::TextEditingController& ctl = shownController();
  // Two edits inside one frame queue a single revert.
  h.host().textClient->commitText("x");
  h.host().textClient->commitText("y");
  EXPECT_EQ(ctl.text().find('x') != std::string::npos, true);
  h.pump();
  h.settle();
  EXPECT_EQ(ctl.text(), "abc");
  EXPECT_EQ(ctl.cursor(), 3);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].size(), 4u);
}

TEST_F(FieldTest, ControlledFieldTakesTheOwnersNewValueWithTheCaretAtTheEnd) {
  auto field = core();
  field->value = "abc";
  show(field);
  auto next = core();
  next->value = "abcd";
  show(next);
  EXPECT_EQ(shownController().text(), "abcd");
  EXPECT_EQ(shownController().cursor(), 4);
  EXPECT_TRUE(changes.empty());
}

TEST_F(FieldTest, DisabledFieldIsDimmedUnfocusableAndSilent) {
  auto field = core();
  field->disabled = true;
  show(field);
  h.hover(h.byType<ui::EditableText>().center());
  h.tap(h.byType<ui::EditableText>().center());
  EXPECT_EQ(h.host().cursor, ui::Cursor::forbidden);
  EXPECT_EQ(h.root().focus().primaryFocus(), nullptr);
  auto* opacity = dynamic_cast<const ui::Opacity*>(&h.byType<ui::Opacity>().first().component());
  ASSERT_NE(opacity, nullptr);
  EXPECT_EQ(opacity->opacity, 0.5);
  for (const FieldStatus& s : statuses) {
    EXPECT_FALSE(s.hovered);
    EXPECT_FALSE(s.focused);
    EXPECT_TRUE(s.disabled);
  }
  const ui::SemanticsNode* node = fieldNode();
  ASSERT_NE(node, nullptr);
  EXPECT_FALSE(node->properties.onTap);
  EXPECT_EQ(node->properties.enabled, false);
  auto& editor = static_cast<const ui::EditableText&>(h.byType<ui::EditableText>().first().component());
  EXPECT_FALSE(editor.inputConfig.autofillHints.has_value());
}

TEST_F(FieldTest, SemanticsCarryLabelHintValueAndFocusTheFieldOnTap) {
  auto field = core();
  field->defaultValue = "Ada";
  show(field);
  const ui::SemanticsNode* node = fieldNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->properties.label, "Your name");
  EXPECT_EQ(node->properties.hint, "Name");
  EXPECT_EQ(node->properties.value, "Ada");
  ASSERT_TRUE(node->properties.onTap);
  node->properties.onTap();
  h.settle();
  ASSERT_NE(h.root().focus().primaryFocus(), nullptr);
  EXPECT_EQ(focusReports, std::vector<bool>{true});
  // Rebuilding with the same focus reports nothing new.
  show(core());
  EXPECT_EQ(focusReports, std::vector<bool>{true});
}

TEST_F(FieldTest, HandlesFollowTheGestureTheTextAndReadOnly) {
  struct Case {
    std::string text;
    bool readOnly, longPress, handles;
  } cases[] = {
      {"", false, false, false},  // an empty field after a tap
      {"", false, true, true},    // ... but a long press shows them
      {"hello world", false, false, true},
      {"hello world", true, false, false},  // read-only with a collapsed caret
      {"hello world", true, true, true},    // read-only with a selected word
  };
  int round = 0;
  for (const Case& c : cases) {
    // A new field each time, and the last one's focus let go.
    h.root().focus().focus(nullptr);
    auto field = core();
    field->defaultValue = c.text;
    field->readOnly = c.readOnly;
    field->key = std::to_string(round++);
    show(field);
    h.settle();
    ui::Offset at = h.byType<ui::EditableText>().rect().topLeft() + ui::Offset{20, 8};
    if (c.longPress)
      touchLongPress(at);
    else
      touchTap(at);
    bool any = h.byKey("selection-handle-caret").found() || h.byKey("selection-handle-left").found();
    EXPECT_EQ(any, c.handles) << "'" << c.text << "' readOnly " << c.readOnly << " long " << c.longPress;
  }
}

TEST_F(FieldTest, LongPressOnAWordShowsTheToolbarWithItsItems) {
  auto field = core();
  field->defaultValue = "hello world";
  show(field);
  touchLongPress(h.byType<ui::EditableText>().rect().topLeft() + ui::Offset{12, 8});
  ASSERT_TRUE(h.byType<VendrelTextSelectionToolbar>().found());
  EXPECT_TRUE(h.byText("Copy").found());
  EXPECT_TRUE(h.byText("Cut").found());
  h.tap(h.byText("Copy"));
  EXPECT_EQ(h.host().clipboard.value_or(""), "hello");
}

// The toolbar and handles belong with their field: pressing them keeps the toolbar, pressing anywhere
// else puts it away.
TEST_F(FieldTest, OnlyAPressOutsideTheFieldAndItsToolbarPutsTheToolbarAway) {
  auto field = core();
  field->defaultValue = "hello world";
  show(field);
  ui::Offset word = h.byType<ui::EditableText>().rect().topLeft() + ui::Offset{12, 8};
  touchLongPress(word);
  ASSERT_TRUE(h.byType<VendrelTextSelectionToolbar>().found());
  ui::Rect bar = h.byType<KitBox>().rect();
  // A press on the toolbar's edge, between buttons' hit areas or not, is inside.
  int p = h.down({bar.left + 1, bar.top + 1}, ui::PointerKind::mouse);
  h.up(p, ui::PointerKind::mouse);
  h.settle();
  EXPECT_TRUE(h.byType<VendrelTextSelectionToolbar>().found());
  h.tap({380, 190});
  h.settle();
  EXPECT_FALSE(h.byType<VendrelTextSelectionToolbar>().found());
}

TEST_F(FieldTest, ReplacingTheOutsideControllerWithNoneKeepsTheText) {
  ui::TextEditingController outside("kept text");
  auto field = core();
  field->controller = &outside;
  show(field);
  show(core());
  EXPECT_EQ(shownController().text(), "kept text");
  EXPECT_NE(&shownController(), &outside);
}

TEST_F(FieldTest, MaxLengthAndObscuredText) {
  auto field = core();
  field->maxLength = 4;
  field->obscureText = true;
  field->defaultValue = "ab";
  show(field);
  h.tap(h.byType<ui::EditableText>().center());
  h.typeText("cdef");
  EXPECT_EQ(shownController().text(), "abcd");
  const ui::SemanticsNode* node = fieldNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->properties.value, "");
}

TEST(FieldLookTest, FadesInAndOutInItsOwnHue) {
  ui::Color blue{0, 0, 1, 1};
  ui::Color clear{0, 0, 0, 0};
  ui::Color mid = FieldLook::between(clear, blue, 0.5);
  EXPECT_EQ(mid.b, 1);
  EXPECT_EQ(mid.r, 0);
  EXPECT_DOUBLE_EQ(mid.a, 0.5);
  ui::Color out = FieldLook::between(blue, clear, 0.25);
  EXPECT_EQ(out.b, 1);
  EXPECT_DOUBLE_EQ(out.a, 0.75);
  FieldLook a, b;
  b.ringWidth = 3;
  b.glass = true;
  b.underlay = blue;
  FieldLook half = FieldLook::lerp(a, b, 0.5);
  EXPECT_DOUBLE_EQ(half.ringWidth, 1.5);
  EXPECT_TRUE(half.glass);
  EXPECT_EQ(half.underlay, blue);
}

TEST(InputTest, AutocompleteBecomesAutofillHints) {
  using Hints = std::optional<std::vector<std::string>>;
  EXPECT_EQ(VendrelInput::autofillHintsOf(std::nullopt), Hints(std::vector<std::string>{}));
  EXPECT_EQ(VendrelInput::autofillHintsOf("on"), Hints());
  EXPECT_EQ(VendrelInput::autofillHintsOf("  given-name   family-name "),
            Hints(std::vector<std::string>{"givenName", "familyName"}));
  EXPECT_EQ(VendrelInput::autofillHintsOf("email off"), Hints());
  EXPECT_EQ(VendrelInput::autofillHintsOf("shoe-size"), Hints(std::vector<std::string>{"shoe-size"}));
  EXPECT_EQ(VendrelInput::autofillHintsOf("one-time-code"), Hints(std::vector<std::string>{"oneTimeCode"}));
}

TEST(InputTest, TypesSetKeyboardMaskingAndCorrection) {
  ui::Harness h{{400, 200}};
  auto showInput = [&](VendrelInputType type) {
    h.pump(themed(make<ui::SizedBox>(240.0, std::nullopt, make<VendrelInput>(VendrelFieldSize::md, type))));
    return static_cast<const ui::EditableText&>(h.byType<ui::EditableText>().first().component());
  };
  const ui::EditableText& password = showInput(VendrelInputType::password);
  EXPECT_TRUE(password.obscureText);
  EXPECT_FALSE(password.inputConfig.suggestions);
  EXPECT_FALSE(password.inputConfig.autocorrect);
  EXPECT_EQ(password.inputConfig.purpose, ui::TextInputPurpose::visiblePassword);
  const ui::EditableText& email = showInput(VendrelInputType::email);
  EXPECT_FALSE(email.obscureText);
  EXPECT_EQ(email.inputConfig.capitalization, ui::TextCapitalization::none);
  EXPECT_FALSE(email.inputConfig.autocorrect);
  EXPECT_TRUE(email.inputConfig.suggestions);
  EXPECT_EQ(email.inputConfig.purpose, ui::TextInputPurpose::email);
  const ui::EditableText& text = showInput(VendrelInputType::text);
  EXPECT_EQ(text.inputConfig.capitalization, ui::TextCapitalization::sentences);
  EXPECT_TRUE(text.inputConfig.autocorrect);
}

TEST(InputTest, BlurRunsEachTimeTheInputLosesFocus) {
  int blurs = 0;
  ui::FocusNode node("input");
  ui::Harness h{{400, 200}};
  auto input = make<VendrelInput>(VendrelFieldSize::md, VendrelInputType::text);
  input->focusNode = &node;
  input->onBlur = [&] { ++blurs; };
  h.pump(themed(make<ui::SizedBox>(240.0, std::nullopt, input)));
  node.requestFocus();
  h.settle();
  node.unfocus();
  h.settle();
  node.requestFocus();
  h.settle();
  node.unfocus();
  h.settle();
  EXPECT_EQ(blurs, 2);
}

class SearchFieldTest : public ::testing::Test {
 protected:
  void show(std::optional<std::string> value, std::string language = "en") {
    auto field = make<VendrelSearchField>();
    field->value = value;
    field->onChanged = [this](const std::string& t) { changes.push_back(t); };
    field->onKey = [this](const ui::KeyEvent& e) {
      keys.push_back(e.type);
      return ui::KeyResult::ignored;
    };
    h.pump(make<VendrelLocale>(
        language,
        themed(make<ui::Align>(ui::Alignment::topLeft(), make<ui::SizedBox>(300.0, std::nullopt, field)))));
  }
  ui::TextEditingController& shown() {
    return *static_cast<const ui::EditableText&>(h.byType<ui::EditableText>().first().component()).controller;
  }
  std::vector<std::string> changes;
  std::vector<ui::KeyType> keys;
  ui::Harness h{{400, 200}};
};

TEST_F(SearchFieldTest, UncontrolledClearButtonEmptiesTheText) {
  show(std::nullopt);
  EXPECT_FALSE(h.byText("").found() && h.byType<VendrelPressable>().found());
  EXPECT_FALSE(h.byType<VendrelPressable>().found());
  h.tap(h.byType<ui::EditableText>().center());
  h.typeText("cats");
  ASSERT_TRUE(h.byType<VendrelPressable>().found());
  h.tap(h.byType<VendrelPressable>());
  EXPECT_EQ(shown().text(), "");
  EXPECT_EQ(changes.back(), "");
  EXPECT_FALSE(h.byType<VendrelPressable>().found());
}

TEST_F(SearchFieldTest, ControlledClearButtonOnlyAsksTheOwner) {
  show("dogs");
  ASSERT_TRUE(h.byType<VendrelPressable>().found());
  h.tap(h.byType<VendrelPressable>());
  h.settle();
  EXPECT_EQ(changes, std::vector<std::string>{""});
  EXPECT_EQ(shown().text(), "dogs");
  show("");
  EXPECT_FALSE(h.byType<VendrelPressable>().found());
}

TEST_F(SearchFieldTest, KeyHandlerNeverSeesKeyUps) {
  show(std::nullopt);
  h.tap(h.byType<ui::EditableText>().center());
  h.key(ui::keys::down);
  EXPECT_EQ(keys, std::vector<ui::KeyType>{ui::KeyType::down});
}

TEST_F(SearchFieldTest, ClearButtonLabelFollowsTheLanguage) {
  struct Case {
    std::string language, label;
  } cases[] = {
      {"de", "Suche löschen"}, {"it", "Clear search"}, {"pt-BR", "Limpar pesquisa"}, {"ja", "検索をクリア"}};
  for (const Case& c : cases) {
    show("x", c.language);
    h.root().semantics().update(*h.root().rootElement());
    EXPECT_NE(h.root().semantics().findByLabel(c.label), nullptr) << c.language;
  }
}

// The rows of a window region that hold ink darker than the field's fill, as a middle row.
double inkMiddle(ui::Harness& h, ui::Rect region) {
  cairo_surface_t* surface = h.surface();
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  int top = -1, bottom = -1;
  for (int y = static_cast<int>(region.top); y < static_cast<int>(region.bottom()); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = static_cast<int>(region.left); x < static_cast<int>(region.right()); ++x) {
      std::uint32_t p = row[x];
      int sum = ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff);
      if (sum < 450) {
        if (top < 0) top = y;
        bottom = y + 1;
        break;
      }
    }
  }
  EXPECT_GE(top, 0) << "no ink";
  return (top + bottom) / 2.0;
}

TEST_F(SearchFieldTest, MagnifierLensSitsOnTheMiddleOfTheTypedLetters) {
  for (std::string language : {"en", "ar"}) {
    show("xxxx", language);
    h.settle();
    ui::Rect glyph = h.byType<SearchGlyphPaint>().rect();
    ui::Rect text = h.byType<ui::EditableText>().rect();
    ui::Rect field = h.byType<VendrelFieldCore>().rect();
    // The lens fills the glyph's first ten sixteenths across; the handle hangs to the right of them.
    ui::Rect lens{glyph.left, field.top + 2, glyph.width * 10 / 16, field.height - 4};
    ui::Rect letters{text.left, field.top + 2, text.width, field.height - 4};
    EXPECT_NEAR(inkMiddle(h, lens), inkMiddle(h, letters), 1.0) << language;
  }
}

TEST(SelectionToolbarTest, OpensBelowTheSelectionNearTheTopOfTheWindow) {
  ui::Harness h{{400, 300}};
  bool copied = false;
  auto show = [&](ui::Offset primary, ui::Offset secondary) {
    std::vector<ui::ContextMenuItem> items{{ui::ContextMenuItemKind::copy, "", [&] { copied = true; }}};
    h.pump(themed(make<VendrelTextSelectionToolbar>(ui::ContextMenuAnchors{primary, secondary}, items)));
    return h.byType<KitBox>().rect();
  };
  ui::Rect low = show({200, 200}, {200, 220});
  EXPECT_LE(low.bottom(), 200);
  ui::Rect high = show({200, 20}, {200, 40});
  EXPECT_DOUBLE_EQ(high.top, 60);
  h.tap(h.byText("Copy"));
  EXPECT_TRUE(copied);
  h.pump(themed(make<VendrelTextSelectionToolbar>(ui::ContextMenuAnchors{{200, 200}, std::nullopt},
                                                  std::vector<ui::ContextMenuItem>{})));
  EXPECT_FALSE(h.byType<KitBox>().found());
}

// More actions than the window is wide: the toolbar keeps to the margins and its row scrolls sideways; a
// short toolbar stays as narrow as its buttons.
TEST(SelectionToolbarTest, ARowTooWideForTheWindowScrollsSideways) {
  ui::Harness h{{200, 300}};
  std::string ran;
  auto items = [&](int n) {
    std::vector<ui::ContextMenuItem> list;
    for (int i = 0; i < n; ++i) {
      std::string label = "Action " + std::to_string(i);
      list.push_back({ui::ContextMenuItemKind::copy, label, [&ran, label] { ran = label; }});
    }
    return list;
  };
  h.pump(themed(make<VendrelTextSelectionToolbar>(ui::ContextMenuAnchors{{100, 200}, std::nullopt}, items(1))));
  double narrow = h.byType<KitBox>().rect().width;
  EXPECT_LT(narrow, 120);

  h.pump(themed(make<VendrelTextSelectionToolbar>(ui::ContextMenuAnchors{{100, 200}, std::nullopt}, items(6))));
  ui::Rect bar = h.byType<KitBox>().rect();
  EXPECT_GE(bar.left, 8);
  EXPECT_LE(bar.right(), 192);
  ui::Rect last = h.byText("Action 5").rect();
  EXPECT_GT(last.left, bar.right());
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/vendrel_toolbar_overflow.png"));
  h.drag({bar.right() - 10, bar.center().y}, {-600, 0}, 12);
  h.settle();
  last = h.byText("Action 5").rect();
  EXPECT_LE(last.right(), bar.right());
  h.tap(h.byText("Action 5"));
  EXPECT_EQ(ran, "Action 5");
}

TEST(SelectionHandleTest, TheTipSitsOnThePoint) {
  ui::Offset at{100, 50};
  ui::Rect right = VendrelTextSelectionControls::handleRect(SelectionHandleKind::right, at);
  EXPECT_NEAR(right.left, 100, 1e-9);
  EXPECT_NEAR(right.top, 50, 1e-9);
  ui::Rect left = VendrelTextSelectionControls::handleRect(SelectionHandleKind::left, at);
  EXPECT_NEAR(left.right(), 100, 1e-9);
  EXPECT_NEAR(left.top, 50, 1e-9);
  ui::Rect caret = VendrelTextSelectionControls::handleRect(SelectionHandleKind::collapsed, at);
  EXPECT_NEAR(caret.center().x, 100, 1e-9);
  EXPECT_GT(caret.top, 50 - 1e-9 - 11);
}

}  // namespace
}  // namespace vendrel

#include <gtest/gtest.h>
#include <pango/pango.h>

#include "app/doviridaz/ui/composer/composer_box.h"
#include "app/doviridaz/ui/composer/markdown_controller.h"
#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;

// One attribute the field draws with: its kind, its bytes and its whole-number value.
struct Drawn {
  PangoAttrType type;
  int start, end, value;
  bool operator==(const Drawn&) const = default;
};

std::vector<Drawn> drawn(const ui::Paragraph* p, std::vector<PangoAttrType> types) {
  std::vector<Drawn> out;
  if (!p || !p->attributes()) return out;
  GSList* all = pango_attr_list_get_attributes(p->attributes());
  for (GSList* i = all; i; i = i->next) {
    auto* a = static_cast<PangoAttribute*>(i->data);
    if (std::find(types.begin(), types.end(), a->klass->type) != types.end())
      out.push_back({a->klass->type, static_cast<int>(a->start_index), static_cast<int>(a->end_index),
                     a->klass->type == PANGO_ATTR_FAMILY ? 0 : reinterpret_cast<PangoAttrInt*>(a)->value});
    pango_attribute_destroy(a);
  }
  g_slist_free(all);
  return out;
}

class ComposerFieldTest : public ::testing::Test {
 protected:
  void show(bool dark = false) {
    auto field = std::make_shared<ComposerField>(editing, node);
    field->key = ui::Key("composer-field");
    field->hint = "Message";
    if (useMarkdown) field->markdown = &markdown;
    auto column = std::make_shared<ui::Column>(
        ui::Children{std::make_shared<ui::Expanded>(std::make_shared<ui::SizedBox>(0.0, 0.0)),
                     std::make_shared<ComposerBox>(field)});
    h.pump(settings::testing::themed(column, dark));
    h.settle();
  }
  const ui::Paragraph* shown() {
    return h.byType<ui::EditableText>().state<ui::EditableTextState>().shownParagraph();
  }

  // The draft outlives the screen that shows it.
  ui::TextEditingController editing;
  ui::FocusNode node{"composer"};
  MarkdownController markdown{editing};
  bool useMarkdown = true;
  ui::Harness h{{480, 160}};
};

constexpr int kDimmed = 26214;  // alpha 0.4 of 65535

TEST_F(ComposerFieldTest, TypedBoldShowsBoldWithDimmedMarkers) {
  show();
  h.tap(h.byKey(ui::Key("composer-field")));
  h.typeText("**hi**");
  h.settle();
  ASSERT_EQ(editing.text(), "**hi**");
  EXPECT_EQ(drawn(shown(), {PANGO_ATTR_WEIGHT, PANGO_ATTR_FOREGROUND_ALPHA}),
            (std::vector<Drawn>{{PANGO_ATTR_FOREGROUND_ALPHA, 0, 2, kDimmed},
                                {PANGO_ATTR_WEIGHT, 2, 4, 700},
                                {PANGO_ATTR_FOREGROUND_ALPHA, 4, 6, kDimmed}}));

  // Composing inside the bold word: the composing text is underlined and keeps no look of the markup.
  editing.select(3, 3);
  h.settle();
  h.byType<ui::EditableText>().state<ui::EditableTextState>().setPreedit("\u00e9", 1);
  h.settle();
  EXPECT_EQ(drawn(shown(), {PANGO_ATTR_WEIGHT, PANGO_ATTR_UNDERLINE}),
            (std::vector<Drawn>{{PANGO_ATTR_WEIGHT, 2, 3, 700},
                                {PANGO_ATTR_UNDERLINE, 3, 5, PANGO_UNDERLINE_SINGLE},
                                {PANGO_ATTR_WEIGHT, 5, 6, 700}}));
}

TEST_F(ComposerFieldTest, DraftWithoutMarkupStaysPlain) {
  markdown.markupOn = [] { return std::optional<bool>(false); };
  editing.setText("**hi** `code`");
  show();
  EXPECT_TRUE(drawn(shown(), {PANGO_ATTR_WEIGHT, PANGO_ATTR_FOREGROUND_ALPHA, PANGO_ATTR_FAMILY}).empty());
  // A field given no controller of its own styles the draft.
  useMarkdown = false;
  show();
  EXPECT_EQ(drawn(shown(), {PANGO_ATTR_WEIGHT}), (std::vector<Drawn>{{PANGO_ATTR_WEIGHT, 2, 4, 700}}));
}

TEST_F(ComposerFieldTest, StyledDraftPicture) {
  editing.setText("**Bold** and *italic*, ~~gone~~, `code` and ||hidden||");
  show();
  ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/composer_styled_draft.png"));
}

}  // namespace
}  // namespace doviridaz

namespace doviridaz {
namespace {

// The screen may drop its draft before the tree that shows it goes: the field lets go of it safely.
TEST(ComposerFieldLife, TheDraftMayGoBeforeTheField) {
  engine::ui::Harness h{{480, 160}};
  engine::ui::FocusNode node{"composer"};
  auto editing = std::make_unique<engine::ui::TextEditingController>();
  auto field = std::make_shared<ComposerField>(*editing, node);
  field->hint = "Message";
  h.pump(settings::testing::themed(std::make_shared<ComposerBox>(field), false));
  h.settle();
  editing.reset();
}

}  // namespace
}  // namespace doviridaz

#include "app/doviridaz/ui/thread/linked_text.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "base/main_loop.h"
#include "engine/ui/events.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/render_component.h"
#include "engine/ui/semantics.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;

struct LinkedTextTest : ::testing::Test {
  ui::Harness h{{400, 300}};
  core::Sms sms;
  std::shared_ptr<core::MemoryCalls> calls = std::make_shared<core::MemoryCalls>();
  LinkedTextTest() { sms.install(calls); }

  void show(std::string text, std::vector<Mention> mentions = {},
            std::function<void(const Mention&)> onMention = {}, std::vector<TextPiece> before = {},
            std::vector<TextPiece> after = {}) {
    auto view = std::make_shared<LinkedText>(std::move(text), ui::Color{0.1, 0.2, 0.9, 1}, ui::TextStyle{});
    view->mentions = std::move(mentions);
    view->onMention = std::move(onMention);
    view->before = std::move(before);
    view->after = std::move(after);
    view->sms = &sms;
    h.pump(view);
  }
  // The paragraphs shown, each as its pieces.
  std::vector<const SpanText*> paragraphs() {
    std::vector<const SpanText*> out;
    for (ui::Element* e : h.byType<SpanText>().elements)
      out.push_back(static_cast<const SpanText*>(&e->component()));
    return out;
  }
  std::vector<TextPiece> pieces() {
    std::vector<TextPiece> out;
    for (auto* p : paragraphs())
      for (auto& piece : p->pieces)
        out.push_back(piece);
    return out;
  }
  const TextPiece* piece(const std::string& text) {
    static std::vector<TextPiece> kept;
    kept = pieces();
    for (auto& p : kept)
      if (p.text == text) return &p;
    return nullptr;
  }
};

TEST_F(LinkedTextTest, EmptyTextKeepsWhatComesBeforeAndAfter) {
  show("", {}, {}, {TextPiece{"A ", {}, nullptr, ""}}, {TextPiece{" Z", {}, nullptr, ""}});
  ASSERT_EQ(paragraphs().size(), 1u);
  EXPECT_EQ(paragraphs()[0]->plain(), "A  Z");
}

TEST_F(LinkedTextTest, MarkupIsDrawnAndItsMarkersHidden) {
  show("**bold** *it* ~~s~~ `code` > no");
  EXPECT_EQ(paragraphs()[0]->plain(), "bold it s code > no");
  EXPECT_EQ(piece("bold")->look.weight, 700);
  EXPECT_TRUE(piece("it")->look.italic);
  EXPECT_TRUE(piece("s")->look.strike);
  EXPECT_EQ(piece("code")->look.family, "JetBrains Mono Variable");
  EXPECT_NEAR(*piece("code")->look.size, 12.6, 1e-9);
}

TEST_F(LinkedTextTest, QuoteLinesGetABarAndDimmedText) {
  show("> quoted");
  auto all = pieces();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].text, "\u258D ");
  EXPECT_EQ(all[0].look.weight, 700);
  EXPECT_NEAR(all[1].look.color->a, 0.72, 1e-9);
}

TEST_F(LinkedTextTest, LinksOpenThroughThePlatform) {
  calls->answer("openLink", true);
  show("see https://example.org/x now");
  const TextPiece* link = piece("https://example.org/x");
  ASSERT_TRUE(link);
  EXPECT_TRUE(link->look.underline);
  EXPECT_EQ(link->label, "Link: https://example.org/x");
  link->onTap();
  base::runUntilDone(base::sleep(std::chrono::milliseconds(1)));
  ASSERT_EQ(calls->count("openLink"), 1u);
  EXPECT_EQ(calls->log().back().arguments["url"], "https://example.org/x");
}

TEST_F(LinkedTextTest, ALinkInsideAMentionIsNoLink) {
  std::vector<Mention> mentions = {{0, 16, "p1"}};
  show("@www.example.org hi", mentions);
  auto all = pieces();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all[0].text, "@www.example.org");
  EXPECT_FALSE(all[0].look.underline);
  EXPECT_EQ(all[0].look.weight, 600);
  EXPECT_FALSE(all[0].onTap) << "no action for mentions";
}

TEST_F(LinkedTextTest, MentionsOpenThePersonAndAreNamedWhenWhole) {
  std::string opened;
  show("hi @ana and more", {{3, 4, "ana-1"}}, [&](const Mention& m) { opened = m.id; });
  const TextPiece* ana = piece("@ana");
  ASSERT_TRUE(ana);
  EXPECT_EQ(ana->label, "Mention: ana");
  ana->onTap();
  EXPECT_EQ(opened, "ana-1");
  // Markup is not read inside a mention: it stays one whole piece.
  show("hi @a**na**", {{3, 8, "ana-1"}}, [](const Mention&) {});
  EXPECT_EQ(piece("@a**na**")->label, "Mention: a**na**");
}

TEST_F(LinkedTextTest, CodeKeepsLinksPlainButAMaskedLinkStaysALink) {
  show("`https://example.org`");
  EXPECT_FALSE(piece("https://example.org")->onTap);
  show("see [x](https://example.org/a) now");
  const TextPiece* masked = piece("x");
  ASSERT_TRUE(masked);
  EXPECT_TRUE(masked->onTap);
  EXPECT_EQ(masked->label, "Link: x, https://example.org/a");
}

TEST_F(LinkedTextTest, SpoilersHideLinksAndRevealOneAtATime) {
  show("||https://example.org|| and ||two||");
  const TextPiece* first = piece("https://example.org");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->label, "Spoiler, tap to reveal");
  EXPECT_FALSE(first->look.underline);
  first->onTap();
  h.pump();
  EXPECT_EQ(piece("https://example.org")->label, "Link: https://example.org");
  EXPECT_EQ(piece("two")->label, "Spoiler, tap to reveal");
  piece("two")->onTap();
  h.pump();
  EXPECT_EQ(piece("two")->label, "");
  EXPECT_NEAR(piece("two")->look.ground->a, 0.1, 1e-9);
}

TEST_F(LinkedTextTest, ListItemsBecomeBlocksWithMarks) {
  show("intro\n- one\n* two\n");
  auto ps = paragraphs();
  // intro, then mark and text for each item, then the empty last block.
  ASSERT_EQ(ps.size(), 6u);
  EXPECT_EQ(ps[0]->plain(), "intro");
  EXPECT_EQ(ps[1]->plain(), "\u2022");
  EXPECT_EQ(ps[1]->pieces[0].label, "Bullet");
  EXPECT_EQ(ps[2]->plain(), "one");
  EXPECT_EQ(ps[4]->plain(), "two");
  EXPECT_EQ(ps[5]->plain(), "");
}

TEST_F(LinkedTextTest, TappingALinkOnScreenRunsIt) {
  calls->answer("openLink", true);
  show("https://example.org");
  h.tap({5, 5});
  base::runUntilDone(base::sleep(std::chrono::milliseconds(1)));
  EXPECT_EQ(calls->count("openLink"), 1u);
}

// Every link is a stop of the keyboard with a ring around its words, runs with Enter or Space, and is a
// link node of its own for a screen reader, over its words; one link or several alike.
TEST_F(LinkedTextTest, LinksAreKeyboardStopsAndLinkNodes) {
  calls->answer("openLink", true);
  for (std::string text : {std::string("see https://one.example now"),
                           std::string("see https://one.example and https://two.example now")}) {
    show(text);
    std::vector<const ui::SemanticsNode*> links;
    std::function<void(const ui::SemanticsNode&)> walk = [&](const ui::SemanticsNode& n) {
      if (n.properties.role == ui::SemanticsRole::link) links.push_back(&n);
      for (auto& c : n.children)
        walk(c);
    };
    walk(h.root().semantics().root());
    const bool two = text.find("two") != std::string::npos;
    ASSERT_EQ(links.size(), two ? 2u : 1u) << text;
    EXPECT_EQ(links[0]->properties.label, "Link: https://one.example");
    EXPECT_TRUE(links[0]->properties.focusable);
    ui::Rect paragraph = h.byType<SpanText>().first().globalRect();
    EXPECT_GT(links[0]->rect.left, paragraph.left + 5);  // over its words, not the whole paragraph
    EXPECT_LT(links[0]->rect.width, paragraph.width);
    if (two) {
      EXPECT_GT(links[1]->rect.left, links[0]->rect.right());
    }

    const size_t before = calls->count("openLink");
    h.key(ui::keys::tab);
    auto ringed = [&] {
      return static_cast<const SpanText&>(h.byType<SpanText>().first().component()).focused;
    };
    EXPECT_EQ(pieces()[ringed()].text, "https://one.example");
    if (two) {
      ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/linked_text_link_focus.png"));
    }
    h.key(ui::keys::enter);
    base::runUntilDone(base::sleep(std::chrono::milliseconds(1)));
    ASSERT_EQ(calls->count("openLink"), before + 1);
    EXPECT_EQ(calls->log().back().arguments["url"], "https://one.example");
    if (two) {
      h.key(ui::keys::tab);
      EXPECT_EQ(pieces()[ringed()].text, "https://two.example");
      h.key(ui::keys::space);
      base::runUntilDone(base::sleep(std::chrono::milliseconds(1)));
      EXPECT_EQ(calls->log().back().arguments["url"], "https://two.example");
    }
    h.pump(std::make_shared<ui::SizedBox>(1, 1));
  }
}

}  // namespace
}  // namespace doviridaz

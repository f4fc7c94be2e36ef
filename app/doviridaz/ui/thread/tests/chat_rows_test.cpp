#include "app/doviridaz/ui/thread/chat_rows.h"

#include <gtest/gtest.h>

#include <map>

#include "app/doviridaz/ui/thread/chat_list_view.h"
#include "app/doviridaz/ui/thread/scroll_memory.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;

// A row whose height can change after it was laid out, as a picture's does once decoded.
class Growing : public ui::StatefulComponent {
 public:
  explicit Growing(double height) : height(height) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  double height;
};

class GrowingState : public ui::State<Growing> {
 public:
  void initState() override { height = component().height; }
  void grow(double h) {
    setState([&] { height = h; });
  }
  ui::Child build(ui::BuildContext&) override { return std::make_shared<ui::SizedBox>(std::nullopt, height); }
  double height = 0;
};

std::unique_ptr<ui::StateBase> Growing::createState() const {
  return std::make_unique<GrowingState>();
}

// Messages newest first, each with its height.
struct Thread {
  std::vector<std::string> keys;
  std::map<std::string, double> heights;
  std::string listKey;

  Thread(std::string listKey, int n, std::function<double(int)> height = {}) : listKey(std::move(listKey)) {
    for (int i = 0; i < n; ++i)
      add(i, height ? height(i) : 40 + (i % 5) * 20);
  }
  void add(int id, double h) {
    std::string k = "m:" + std::to_string(id);
    keys.push_back(k);
    heights[k] = h;
  }
  void older(int from, int n) {
    for (int i = from; i < from + n; ++i)
      add(i, 50);
  }
  void arrive(int id, double h) {
    std::string k = "m:" + std::to_string(id);
    keys.insert(keys.begin(), k);
    heights[k] = h;
  }
};

ui::Child listOf(ChatScrollController& c, std::shared_ptr<Thread> t) {
  auto view = std::make_shared<ChatListView>(
      c, t->listKey, static_cast<int>(t->keys.size()),
      [t](int i) -> ui::Child {
        const std::string& k = t->keys[i];
        return ui::keyed(ui::Key("row-" + k), std::make_shared<Growing>(t->heights[k]));
      },
      [t](int i) { return t->keys[i]; });
  return view;
}

struct ChatRowsTest : ::testing::Test {
  ui::Harness h{{400, 600}};
  std::string spot;
  ChatScrollController c{[this] { return spot; }};
  void TearDown() override {
    ScrollMemory::forgetAll("");
    RowHeights::forgetAll("");
  }
  ChatRowsElement& rows() { return *c.rows(); }
  // Rows below the view are laid out but not drawn, so they are reached through the list.
  void grow(int row, double height) {
    auto& e = dynamic_cast<ui::StatefulElement&>(*rows().rowElement(row));
    dynamic_cast<GrowingState&>(e.state()).grow(height);
  }
  ui::Rect rectOf(const std::string& key) { return h.byKey(ui::Key("row-" + key)).rect(); }
  // Every drawn row's key with its place on screen.
  std::map<std::string, ui::Rect> shown(const Thread& t) {
    std::map<std::string, ui::Rect> out;
    for (int i = 0; i < static_cast<int>(t.keys.size()); ++i) {
      auto r = rows().rowRect(i);
      if (r && r->bottom() > 0 && r->top < 600) out[t.keys[i]] = *r;
    }
    return out;
  }
  void expectSame(const std::map<std::string, ui::Rect>& a, const std::map<std::string, ui::Rect>& b) {
    ASSERT_FALSE(a.empty());
    for (auto& [k, r] : a) {
      auto it = b.find(k);
      ASSERT_NE(it, b.end()) << k << " left the view";
      EXPECT_NEAR(it->second.top, r.top, 0.01) << k;
      EXPECT_NEAR(it->second.height, r.height, 0.01) << k;
    }
  }
};

TEST_F(ChatRowsTest, OpensAtTheNewestEndBuildingOnlyRowsNearTheView) {
  auto t = std::make_shared<Thread>("sms:1", 10000);
  spot = t->listKey;
  h.pump(listOf(c, t));
  EXPECT_EQ(c.pixels(), 0);
  EXPECT_NEAR(rectOf("m:0").bottom(), 600, 0.01);
  for (int i = 1; i < 8; ++i)
    EXPECT_NEAR(rows().rowRect(i)->bottom(), rows().rowRect(i - 1)->top, 0.01);
  EXPECT_LT(rows().builtCount(), 40);
  EXPECT_EQ(rows().firstLaid(), 0);
  ASSERT_TRUE(rows().span());
  EXPECT_EQ(rows().span()->lo, 0);
}

TEST_F(ChatRowsTest, ShortListSitsAtTheBottom) {
  auto t = std::make_shared<Thread>("sms:short", 3, [](int) { return 50.0; });
  h.pump(listOf(c, t));
  EXPECT_NEAR(rectOf("m:0").bottom(), 600, 0.01);
  EXPECT_NEAR(rectOf("m:2").top, 450, 0.01);
  EXPECT_EQ(c.maxExtent(), 0);
}

TEST_F(ChatRowsTest, EmptyListLaysOutNothing) {
  auto t = std::make_shared<Thread>("sms:none", 0);
  h.pump(listOf(c, t));
  EXPECT_EQ(rows().builtCount(), 0);
  EXPECT_EQ(rows().placeOf(5, 0), 0);
  EXPECT_FALSE(rows().span());
}

TEST_F(ChatRowsTest, OpensAtARememberedOffsetWithoutLayingOutWhatLiesBefore) {
  auto t = std::make_shared<Thread>("sms:2", 3000, [](int) { return 50.0; });
  spot = t->listKey;
  ScrollMemory::keep(spot, std::nullopt, std::nullopt, 20000);
  h.pump(listOf(c, t));
  EXPECT_EQ(c.pixels(), 20000);
  EXPECT_LT(rows().builtCount(), 40);
  EXPECT_GT(rows().firstLaid(), 300);
  // The rows shown are the ones the measured heights put there, touching each other.
  int first = rows().firstLaid();
  EXPECT_NEAR(rows().rowRect(first)->bottom(), 600 - (first * 50.0 - 20000), 0.01);
}

TEST_F(ChatRowsTest, RowUnderThePointerStaysWhileOlderRowsLoadAbove) {
  auto t = std::make_shared<Thread>("sms:3", 200);
  h.pump(listOf(c, t));
  c.jumpTo(1e9);  // the oldest end, where older rows are asked for
  h.pump();
  h.hover({200, 120});
  h.pump();
  auto before = shown(*t);
  t->older(200, 200);
  h.pump(listOf(c, t));
  expectSame(before, shown(*t));
  EXPECT_GT(*c.maxExtent(), 5000);
}

TEST_F(ChatRowsTest, RowsArrivingWhileReadingOlderRowsLeaveTheViewStill) {
  auto t = std::make_shared<Thread>("sms:4", 1000);
  h.pump(listOf(c, t));
  c.jumpTo(3000);
  h.pump();
  auto before = shown(*t);
  double was = c.pixels();
  for (int id = 1000; id < 1003; ++id)
    t->arrive(id, 80);
  h.pump(listOf(c, t));
  expectSame(before, shown(*t));
  // The position grew by at least the heights the table gives the three new rows (a new estimate for the
  // unmeasured rows below the view moves it further, as it moves those rows).
  EXPECT_GE(c.pixels() - was, rows().kept().offsetOf(3) - 0.01);
  EXPECT_FALSE(rows().rowRect(0));
}

TEST_F(ChatRowsTest, RowsArrivingAtTheNewestEndShowAtTheBottom) {
  auto t = std::make_shared<Thread>("sms:5", 50);
  h.pump(listOf(c, t));
  t->arrive(50, 70);
  h.pump(listOf(c, t));
  EXPECT_EQ(c.pixels(), 0);
  EXPECT_NEAR(rectOf("m:50").bottom(), 600, 0.01);
  EXPECT_NEAR(rectOf("m:0").bottom(), 530, 0.01);
  EXPECT_FALSE(rows().anchor());
}

TEST_F(ChatRowsTest, APictureBelowTheViewGettingItsHeightMovesNothingInView) {
  auto t = std::make_shared<Thread>("sms:6", 300, [](int) { return 50.0; });
  h.pump(listOf(c, t));
  c.jumpTo(800);  // rows 16 and up in view; row 14 waits below in the cache
  h.pump();
  ASSERT_TRUE(rows().rowRect(14));
  auto before = shown(*t);
  grow(14, 260);
  h.pump();
  expectSame(before, shown(*t));
  EXPECT_NEAR(c.pixels(), 1010, 0.01);
}

TEST_F(ChatRowsTest, APictureInViewGrowsAroundTheRowUnderThePointer) {
  auto t = std::make_shared<Thread>("sms:7", 300, [](int) { return 50.0; });
  h.pump(listOf(c, t));
  c.jumpTo(500);
  h.pump();
  ui::Rect pointed = rectOf("m:20");
  h.hover(pointed.center());
  h.pump();
  grow(14, 300);
  h.pump();
  EXPECT_NEAR(rectOf("m:20").top, pointed.top, 0.01);
  EXPECT_NEAR(rectOf("m:14").height, 300, 0.01);
}

TEST_F(ChatRowsTest, HoldPutsAFarRowInTheMiddle) {
  auto t = std::make_shared<Thread>("sms:8", 3000);
  h.pump(listOf(c, t));
  rows().hold(900);
  h.pump();
  ASSERT_TRUE(rows().rowRect(900));
  EXPECT_NEAR(rows().rowRect(900)->bottom(), 300, 0.01);
  EXPECT_FALSE(rows().strayed());
  c.scrollBy(40, true);
  EXPECT_TRUE(rows().strayed());
  h.pump();
  EXPECT_FALSE(rows().anchor());
}

TEST_F(ChatRowsTest, AnimationEndsOnTheNewestEndThroughCorrections) {
  auto t = std::make_shared<Thread>("sms:9", 3000);
  h.pump(listOf(c, t));
  c.jumpTo(5000);
  h.pump();
  c.animateTo(0, ui::ms(260), ui::Curve(0.215, 0.61, 0.355, 1));
  EXPECT_EQ(c.runKind(), RunTo::newest);
  h.advance(ui::ms(100));
  t->arrive(5000, 40);  // not an arrival that counts once row 0 is near: still ends at 0
  h.pump(listOf(c, t));
  h.advance(ui::ms(300));
  EXPECT_EQ(c.pixels(), 0);
  EXPECT_FALSE(c.running());
  EXPECT_NEAR(rectOf("m:5000").bottom(), 600, 0.01);
}

TEST_F(ChatRowsTest, CorrectionsAreToldOnceAfterTheFrame) {
  auto t = std::make_shared<Thread>("sms:10", 400, [](int) { return 50.0; });
  h.pump(listOf(c, t));
  c.jumpTo(2000);
  h.pump();
  int told = 0;
  int id = c.addListener([&] { ++told; });
  for (int i = 0; i < 3; ++i)
    t->arrive(6000 + i, 30);
  h.pump(listOf(c, t));
  h.pump();
  EXPECT_EQ(told, 1);
  c.removeListener(id);
}

TEST_F(ChatRowsTest, AWidthChangeKeepsOldHeightsOnlyAsEstimates) {
  auto t = std::make_shared<Thread>("sms:11", 100);
  h.pump(listOf(c, t));
  EXPECT_GT(rows().kept().measuredCount(), 0);
  h.resize({500, 600});
  h.pump();
  EXPECT_EQ(*rows().kept().crossExtent, 500);
  EXPECT_NEAR(rectOf("m:0").bottom(), 600, 0.01);
}

}  // namespace
}  // namespace doviridaz

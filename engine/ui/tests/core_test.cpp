#include <gtest/gtest.h>

#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/tests/example_tree.h"

namespace engine::ui {
namespace {

using namespace testing;

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override { CounterState::created = CounterState::disposed = 0; }
  Harness h{{400, 300}};
};

TEST_F(CoreTest, KeyedChildrenKeepStateWhenReordered) {
  auto list = [](std::vector<std::string> order) {
    Children c;
    for (auto& k : order) c.push_back(keyed(Key(k), make<Counter>(k)));
    return make<Column>(c);
  };
  h.pump(make<Swap>([&] { return list({"a", "b", "c"}); }));
  h.byKey(Key("b")).state<CounterState>().count = 7;
  h.byType<Swap>().state<SwapState>().rebuild([&] { return list({"c", "b", "a"}); });
  h.pump();
  EXPECT_EQ(h.byKey(Key("b")).state<CounterState>().count, 7);
  EXPECT_EQ(CounterState::created, 3);
  EXPECT_EQ(CounterState::disposed, 0);
  // b is now second of three rows of 20: it moved with its state.
  EXPECT_DOUBLE_EQ(h.byKey(Key("b")).rect().top, 20);
  EXPECT_DOUBLE_EQ(h.byKey(Key("c")).rect().top, 0);

  h.byType<Swap>().state<SwapState>().rebuild([&] { return list({"c", "a"}); });
  h.pump();
  EXPECT_EQ(CounterState::disposed, 1);
}

TEST_F(CoreTest, GlobalKeyKeepsStateAcrossParents) {
  GlobalKey key("counter");
  auto counter = keyed(key, make<Counter>("g"));
  h.pump(make<Swap>([&] { return make<Column>(Children{make<Text>("top"), counter}); }));
  key.currentState<CounterState>()->count = 5;
  // The same subtree moves under a new parent of another type and depth.
  h.byType<Swap>().state<SwapState>().rebuild([&] {
    return make<Padding>(EdgeInsets::all(10), make<Center>(make<Padding>(EdgeInsets::all(1), counter)));
  });
  h.pump();
  ASSERT_NE(key.currentState<CounterState>(), nullptr);
  EXPECT_EQ(key.currentState<CounterState>()->count, 5);
  EXPECT_EQ(CounterState::created, 1);
  EXPECT_EQ(CounterState::disposed, 0);
}

class Theme : public InheritedComponent {
 public:
  Theme(int value, Child child) : InheritedComponent(std::move(child)), value(value) {}
  bool updateShouldNotify(const InheritedComponent& old) const override { return static_cast<const Theme&>(old).value != value; }
  int value;
};

class Reader : public StatelessComponent {
 public:
  static inline int builds = 0;
  Child build(BuildContext& c) const override {
    ++builds;
    return make<Text>("theme " + std::to_string(c.dependOn<Theme>()->value));
  }
};

TEST_F(CoreTest, InheritedScopeRebuildsOnlyItsDependents) {
  // The subtree below the scope is one unchanging component, as a real parent would keep it.
  auto reader = make<Reader>();
  auto bystander = make<Counter>("b");
  Child subtree = make<Column>(Children{make<Padding>(EdgeInsets::all(1), reader), bystander});
  int value = 1;
  h.pump(make<Swap>([&] { return make<Theme>(value, subtree); }));
  Reader::builds = 0;
  int bystanderBuilds = h.byType<Counter>().state<CounterState>().builds;

  value = 2;
  h.byType<Swap>().state<SwapState>().setState();
  h.pump();
  EXPECT_EQ(Reader::builds, 1);
  EXPECT_TRUE(h.byText("theme 2").found());
  EXPECT_EQ(h.byType<Counter>().state<CounterState>().builds, bystanderBuilds);

  // An update that does not change the value notifies nobody.
  h.byType<Swap>().state<SwapState>().setState();
  h.pump();
  EXPECT_EQ(Reader::builds, 1);
}

class LayoutProbe : public RenderComponent {
 public:
  explicit LayoutProbe(std::function<void()> onLayout) : onLayout(std::move(onLayout)) {}
  std::function<void()> onLayout;
  Size layout(RenderElement&, const Constraints& c) const override {
    onLayout();
    return c.constrain({10, 10});
  }
};

TEST_F(CoreTest, StateChangesDuringLayoutWaitForTheFrameToEnd) {
  CounterState* counter = nullptr;
  bool changedInLayout = false;
  int countSeenInPostFrame = -1;
  auto probe = make<LayoutProbe>([&] {
    if (counter && !changedInLayout) {
      changedInLayout = true;
      h.root().addPostFrameCallback([&] { countSeenInPostFrame = counter->count; });
      counter->setState([&] { counter->count = 42; });
      EXPECT_EQ(counter->count, 0);
    }
  });
  h.pump(make<Column>(Children{make<Counter>("c"), probe}));
  counter = &h.byType<Counter>().state<CounterState>();
  h.root().rootElement()->markNeedsLayout();
  h.byType<LayoutProbe>().first().markNeedsLayout();
  h.pump();
  EXPECT_TRUE(changedInLayout);
  // Applied after the frame, shown in the next.
  EXPECT_EQ(counter->count, 42);
  EXPECT_EQ(countSeenInPostFrame, 0);
  EXPECT_TRUE(h.host().framePending);
  h.pump();
  EXPECT_TRUE(h.byText("c:42").found());
}

TEST_F(CoreTest, OneBuildPerFrameForManyRequests) {
  h.pump(make<Counter>("x"));
  auto& s = h.byType<Counter>().state<CounterState>();
  int before = s.builds;
  for (int i = 0; i < 5; ++i) s.setState([&] { ++s.count; });
  h.pump();
  EXPECT_EQ(s.builds, before + 1);
  EXPECT_TRUE(h.byText("x:5").found());
}

TEST_F(CoreTest, LayoutFollowsConstraints) {
  auto fixed = keyed(Key("fixed"), make<SizedBox>(50.0, 30.0));
  auto flex1 = keyed(Key("flex1"), make<Expanded>(make<SizedBox>(std::nullopt, 30.0), 1));
  auto flex2 = keyed(Key("flex2"), make<Expanded>(make<SizedBox>(std::nullopt, 30.0), 2));
  auto row = make<Row>(Children{fixed, flex1, flex2});
  auto positioned = make<Positioned>(keyed(Key("pos"), make<SizedBox>(20.0, 20.0)));
  positioned->right = 5.0;
  positioned->bottom = 5.0;
  auto aligned = keyed(Key("aligned"), make<SizedBox>(40.0, 40.0));
  auto stack = make<Stack>(Children{make<Align>(Alignment::bottomRight(), aligned), positioned});
  auto column = make<Column>(Children{make<Padding>(EdgeInsets{10, 20, 30, 0}, row), make<Expanded>(stack)});
  column->crossAxisAlignment = CrossAxisAlignment::stretch;
  h.pump(column);

  EXPECT_EQ(h.byKey(Key("fixed")).rect(), (Rect{10, 20, 50, 30}));
  // 400 - 40 padding - 50 fixed = 310, shared 1:2.
  EXPECT_NEAR(h.byKey(Key("flex1")).rect().width, 310.0 / 3, 1e-9);
  EXPECT_NEAR(h.byKey(Key("flex2")).rect().left, 60 + 310.0 / 3, 1e-9);
  EXPECT_EQ(h.byKey(Key("aligned")).rect(), (Rect{360, 260, 40, 40}));
  EXPECT_EQ(h.byKey(Key("pos")).rect(), (Rect{375, 275, 20, 20}));

  // A tight box forces its size on the child, whatever it asks.
  h.pump(make<Center>(make<SizedBox>(100.0, 100.0, keyed(Key("inner"), make<SizedBox>(300.0, 10.0)))));
  EXPECT_EQ(h.byKey(Key("inner")).rect().size(), (Size{100, 100}));
  h.pump(make<Center>(make<ConstrainedBox>(Constraints{0, 80, 0, 80}, keyed(Key("inner"), make<SizedBox>(300.0, 10.0)))));
  EXPECT_EQ(h.byKey(Key("inner")).rect(), (Rect{160, 145, 80, 10}));
}

class MediaReader : public StatelessComponent {
 public:
  static inline int builds = 0;
  Child build(BuildContext& c) const override {
    ++builds;
    const MediaData& m = MediaData::of(c);
    return make<Text>(m.brightness == Brightness::dark ? "dark" : "light");
  }
};

TEST_F(CoreTest, MediaChangesRebuildItsReaders) {
  h.pump(make<MediaReader>());
  EXPECT_TRUE(h.byText("light").found());
  MediaData m = h.root().media();
  m.brightness = Brightness::dark;
  h.root().setMedia(m);
  h.pump();
  EXPECT_TRUE(h.byText("dark").found());
  int builds = MediaReader::builds;
  h.root().setMedia(m);
  h.pump();
  EXPECT_EQ(MediaReader::builds, builds);

  AppLifecycle seen = AppLifecycle::resumed;
  int id = h.root().addLifecycleListener([&](AppLifecycle s) { seen = s; });
  h.root().setLifecycle(AppLifecycle::hidden);
  EXPECT_EQ(seen, AppLifecycle::hidden);
  h.root().removeLifecycleListener(id);
}

}  // namespace
}  // namespace engine::ui

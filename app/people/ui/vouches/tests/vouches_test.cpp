#include "app/people/ui/vouches/vouches.h"

#include <gtest/gtest.h>

#include <ctime>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/state/app_state.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/directionality.h"

namespace people {
namespace {

namespace ui = engine::ui;

Buddy named(const std::string& username, const std::string& display = "") {
  return {"id-" + username, username, display, "", "yes", "ok", ""};
}

std::int64_t localNoon(int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm)) * 1000;
}

TEST(VouchWords, CountsNamesAndDays) {
  EXPECT_EQ(vouchedWords(0, true), "No friends vouch for you yet");
  EXPECT_EQ(vouchedWords(0, false), "None of your friends vouch for them yet");
  EXPECT_EQ(vouchedWords(1, false), "Vouched for by 1 of your friends");
  EXPECT_EQ(namesOf({named("ann", "@Ann ")}), "Ann");
  EXPECT_EQ(namesOf({named("ann"), named("bo")}), "ann and bo");
  EXPECT_EQ(namesOf({named("ann"), named("bo"), named("cy")}), "ann, bo and cy");
  EXPECT_EQ(vouchDay(localNoon(2027, 3, 5)), "5 Mar 2027");
  EXPECT_EQ(vouchDay(localNoon(2026, 3, 5) + 31'536'000'000LL), "5 Mar 2027");
}

class FakeVouches : public PeopleService {
 public:
  bool vouchesHere() const override { return here; }
  std::vector<Buddy> vouchersOf(const std::optional<Buddy>&) const override { return vouchers; }
  std::optional<std::int64_t> vouchRunsOut(const Buddy&) const override { return runsOut; }
  base::Task<void> vouch(Buddy, bool yes) override {
    said.push_back(yes);
    co_return;
  }
  bool here = true;
  std::vector<Buddy> vouchers;
  std::optional<std::int64_t> runsOut;
  std::vector<bool> said;
};

class VouchesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::Sms::instance().install(std::make_shared<core::MemoryCalls>());
    PeopleService::install(fake);
  }
  void TearDown() override { PeopleService::install(nullptr); }
  void show(ui::Child child) {
    ui::MediaData media;
    media.size = {600, 500};
    h.root().setMedia(media);
    h.resize({600, 500});
    auto home = std::make_shared<vendrel::BuildHere>([this, child](ui::BuildContext& context) -> ui::Child {
      here = &context;
      return std::make_shared<ui::Align>(ui::Alignment::topLeft(), child);
    });
    h.pump(std::make_shared<core::ZelkoDoviridazApp>(settings, home));
    h.settle();
  }
  std::shared_ptr<FakeVouches> fake = std::make_shared<FakeVouches>();
  core::Sms sms;
  core::AppState settings{sms};
  ui::Harness h{{600, 500}};
  ui::BuildContext* here = nullptr;
};

ui::Child framed(const std::string& title, ui::Child content, const std::string& key) {
  return ui::keyed(key,
                   std::make_shared<ui::Column>(ui::Children{std::make_shared<ui::Text>(title), content}));
}

TEST_F(VouchesTest, TheLineShowsOnlyWhatThereIs) {
  fake->runsOut = localNoon(2027, 3, 5);
  show(std::make_shared<VouchesLine>(named("kim"), framed));
  EXPECT_TRUE(h.byText("You vouch for them, until 5 Mar 2027").found());
  EXPECT_FALSE(h.byKey("vouch-count").found());
  fake->runsOut.reset();
  fake->changed();
  h.settle();
  EXPECT_FALSE(h.byKey("profile-vouches").found());
  fake->vouchers = {named("ann"), named("bo")};
  fake->changed();
  h.settle();
  h.tap(h.byKey("vouch-count"));
  h.settle();
  EXPECT_TRUE(h.byText("ann and bo").found());
}

TEST_F(VouchesTest, ChoicesFollowTheOwnVouch) {
  show(std::make_shared<ui::SizedBox>(1.0, 1.0));
  Buddy kim = named("kim");
  ASSERT_EQ(vouchChoices(*here, kim).size(), 1u);
  EXPECT_EQ(vouchChoices(*here, kim)[0].label, "Vouch for @kim");
  fake->runsOut = localNoon(2027, 3, 5);
  auto rows = vouchChoices(*here, kim);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].label, "Take back your vouch for @kim");
  EXPECT_EQ(rows[0].hint, "Yours runs out 5 Mar 2027. Again, it lasts a year from today");
  rows[1].run();
  for (int i = 0; i < 4; ++i) {
    base::drain();
    h.settle();
  }
  EXPECT_EQ(fake->said, (std::vector<bool>{false}));
  kim.standing = "asked";
  EXPECT_TRUE(vouchChoices(*here, kim).empty());
  fake->here = false;
  EXPECT_TRUE(vouchChoices(*here, named("kim")).empty());
}

TEST_F(VouchesTest, OwnSection) {
  fake->vouchers = {named("ann")};
  show(std::make_shared<ui::SizedBox>(600.0, 500.0, std::make_shared<VouchesSection>()));
  EXPECT_TRUE(h.byText("Vouched for by 1 of your friends").found());
  EXPECT_TRUE(h.byKey("vouches-shown").found());
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/people_vouches.png"));
}

}  // namespace
}  // namespace people

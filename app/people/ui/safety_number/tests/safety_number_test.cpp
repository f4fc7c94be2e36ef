#include "app/people/ui/safety_number/safety_number.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/shell/app_shell.h"
#include "app/core/shell/shell_pages.h"
#include "app/core/shell/zelko_page.h"
#include "app/core/state/app_state.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/semantics.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/tests/zbar_read.h"

namespace people {
namespace {

namespace ui = engine::ui;

const std::string kDigits = "123451234512345123451234512345123451234512345123451234567890";

TEST(SafetyNumbers, GroupsCodesAndScans) {
  auto groups = safetyGroups(kDigits);
  ASSERT_EQ(groups.size(), 12u);
  EXPECT_EQ(groups.back(), "67890");
  EXPECT_EQ(safetyCode(kDigits), "corvel-safety:1:" + kDigits);
  EXPECT_EQ(compareSafety("  corvel-safety:1:" + kDigits + "\n", kDigits), SafetyMatch::same);
  EXPECT_EQ(compareSafety(kDigits, kDigits), SafetyMatch::notOne);
  EXPECT_EQ(compareSafety("corvel-safety:1:0" + kDigits.substr(1), kDigits), SafetyMatch::other);
}

TEST(SafetyNumbers, ANewKeyDropsTheMark) {
  core::Sms sms;
  core::AppState state(sms);
  setSafetyVerified(state, "a1", "key-1", true);
  EXPECT_TRUE(safetyVerified(state, "a1", "key-1"));
  EXPECT_FALSE(safetyVerified(state, "a1", "key-2"));
  setSafetyVerified(state, "a1", "key-1", false);
  EXPECT_FALSE(safetyVerified(state, "a1", "key-1"));
}

class FakeIdentity : public PeopleService {
 public:
  std::optional<std::string> safetyNumber(const Buddy& buddy) const override {
    if (buddy.key.empty()) return std::nullopt;
    return kDigits;
  }
  std::vector<Claim> claimsFor(const Buddy&) const override { return {{"n1", "k1"}, {"n2", "k2"}}; }
  base::Task<void> chooseMove(Buddy, Claim claim) override {
    chosen = claim.id;
    co_return;
  }
  std::string chosen;
};

class SafetySheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::Sms::instance().install(std::make_shared<core::MemoryCalls>());
    PeopleService::install(service);
  }
  void TearDown() override { PeopleService::install(nullptr); }
  void start() {
    ui::MediaData media;
    media.size = {900, 800};
    h.root().setMedia(media);
    h.resize({900, 800});
    auto home = std::make_shared<vendrel::BuildHere>([this](ui::BuildContext& context) -> ui::Child {
      here = &context;
      return std::make_shared<ui::SizedBox>(std::nullopt, std::nullopt);
    });
    h.pump(std::make_shared<core::ZelkoDoviridazApp>(settings, home));
    h.settle();
  }
  std::shared_ptr<FakeIdentity> service = std::make_shared<FakeIdentity>();
  core::Sms sms;
  core::AppState settings{sms};
  ui::Harness h{{900, 800}};
  ui::BuildContext* here = nullptr;
};

TEST_F(SafetySheetTest, MarkingAFriendVerified) {
  start();
  Buddy kim{"a1", "kim", "Kim Ro", "", "yes", "ok", "key-1"};
  int changed = 0;
  showFriendSafetyNumber(*here, kim, [&] { ++changed; });
  h.settle();
  EXPECT_TRUE(h.byText("Safety number with Kim Ro").found());
  EXPECT_TRUE(h.byText("12345  12345  12345  12345").found());
  EXPECT_TRUE(h.byKey("safety-number-code").found());
  EXPECT_NE(h.root().semantics().findByLabel("The safety number, as a QR code"), nullptr);
  const std::string png = std::string(ZELKO_BINARY_DIR) + "/people_safety_number.png";
  EXPECT_TRUE(h.writePng(png));
  if (auto read = vendrel::testing::zbarRead(png)) {
    EXPECT_EQ(*read, safetyCode(kDigits));
  }
  h.tap(h.byKey("choice-They match: mark as verified"));
  h.settle();
  EXPECT_EQ(changed, 1);
  EXPECT_TRUE(safetyVerified(settings, "a1", "key-1"));
  showFriendSafetyNumber(*here, kim);
  h.settle();
  EXPECT_TRUE(h.byKey("choice-Mark as not verified").found());
}

TEST_F(SafetySheetTest, NoNumberNoSheet) {
  start();
  showFriendSafetyNumber(*here, Buddy{"a1", "kim", "", "", "yes", "ok", ""});
  h.settle();
  EXPECT_FALSE(h.byKey("choice-sheet").found());
}

TEST_F(SafetySheetTest, ContestedFriendSettlesOnTheComparedClaim) {
  start();
  showContestedFriend(*here, Buddy{"a1", "kim", "", "", "contested", "ok", "key-1"});
  h.settle();
  EXPECT_TRUE(h.byText("kim's old keys were moved twice").found());
  h.tap(h.byKey("choice-Compare new keys 2"));
  h.settle();
  h.tap(h.byKey("choice-They match: these are kim's"));
  h.settle();
  EXPECT_EQ(service->chosen, "n2");
}

}  // namespace
}  // namespace people

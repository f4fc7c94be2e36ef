#include "app/people/ui/report_sheet/report_sheet.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/shell/app_shell.h"
#include "app/core/shell/shell_pages.h"
#include "app/core/state/app_state.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "base/failure.h"
#include "base/json.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/media.h"

namespace people {
namespace {

namespace ui = engine::ui;

class FakeReports : public PeopleService {
 public:
  base::Task<std::string> sendReport(AbuseReport report) override {
    sent.push_back(report);
    if (refuse) throw zelko::Failure("The reviewer can't be reached just now.");
    co_return std::string("r-1");
  }
  base::Task<void> block(Buddy buddy) override {
    blockedIds.push_back(buddy.id);
    co_return;
  }
  std::vector<AbuseReport> sent;
  std::vector<std::string> blockedIds;
  bool refuse = false;
};

TEST(ReportTarget, WordsAndRecords) {
  ReportTarget target{"", "kim", "Kim", "chat", "", {}};
  EXPECT_EQ(target.shown(), "@kim");
  EXPECT_EQ(target.whereWords(), "A chat");
  EXPECT_FALSE(target.isMessage());
  core::Sms sms;
  core::AppState state(sms);
  for (int i = 0; i < 102; ++i)
    recordReport(state, "r" + std::to_string(i), "person", "spam", "@kim", "Their profile", i, false);
  base::Json made = base::Json::parse(state.choice("reports_made", "[]"));
  ASSERT_EQ(made.size(), 100u);
  EXPECT_EQ(made[0]["id"], "r101");
}

class ReportSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::Sms::instance().install(std::make_shared<core::MemoryCalls>());
    core::shellPages() = core::ShellPages{};
    PeopleService::install(fake);
  }
  void TearDown() override { PeopleService::install(nullptr); }
  void start(const ReportTarget& target) {
    ui::MediaData media;
    media.size = {900, 1000};
    h.root().setMedia(media);
    h.resize({900, 1000});
    h.pump(std::make_shared<core::ZelkoDoviridazApp>(settings, std::make_shared<core::AppShell>()));
    h.settle();
    showReportSheet(core::AppShellState::current()->context(), target);
    h.settle();
  }
  void settle() {
    for (int i = 0; i < 5; ++i) {
      base::drain();
      h.settle();
    }
  }
  std::shared_ptr<FakeReports> fake = std::make_shared<FakeReports>();
  core::Sms sms;
  core::AppState settings{sms};
  ui::Harness h{{900, 1000}};
};

TEST_F(ReportSheetTest, AReasonFirstThenSendAndBlock) {
  ReportTarget target{"id-9", "max", "Max", "chat", "Max", {}};
  target.context = {{"id-9", "Max", 1, "buy now", true, false},
                    {"me", "Me", 2, std::string(161, 'x'), false, true}};
  start(target);
  EXPECT_TRUE(h.byText("Report message").found());
  EXPECT_TRUE(h.byText("Choose why first.").found());
  EXPECT_TRUE(h.byText(std::string(160, 'x') + "\u2026").found());
  h.tap(h.byKey("report-send"));
  settle();
  EXPECT_TRUE(fake->sent.empty());
  h.tap(h.byKey("report-reason-spam"));
  h.tap(h.byKey("report-block"));
  settle();
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/people_report.png"));
  h.tap(h.byKey("report-send"));
  settle();
  ASSERT_EQ(fake->sent.size(), 1u);
  EXPECT_EQ(fake->sent[0].kind, "message");
  EXPECT_EQ(fake->sent[0].reason, "spam");
  EXPECT_EQ(fake->blockedIds, (std::vector<std::string>{"id-9"}));
  EXPECT_TRUE(h.byText("Reported, and @max is blocked").found());
  EXPECT_FALSE(h.byKey("report-drawer").found());
  EXPECT_NE(settings.choice("reports_made", "[]").find("r-1"), std::string::npos);
}

TEST_F(ReportSheetTest, AFailedSendKeepsTheFormAndRecordsNothing) {
  fake->refuse = true;
  start(ReportTarget{"", "", "+15551234567", "profile", "", {}});
  EXPECT_TRUE(h.byText("Report +15551234567").found());
  EXPECT_FALSE(h.byKey("report-block").found());  // no app id: nothing to block
  h.tap(h.byKey("report-reason-other"));
  settle();
  h.tap(h.byKey("report-send"));
  settle();
  EXPECT_TRUE(h.byText("The reviewer can't be reached just now.").found());
  EXPECT_TRUE(h.byKey("report-drawer").found());
  EXPECT_EQ(settings.choice("reports_made", "[]"), "[]");
}

}  // namespace
}  // namespace people

#include "app/people/ui/add_me/add_me_section.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/state/app_state.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "app/people/service/people_service.h"
#include "app/people/ui/add_me/add_me_link.h"
#include "app/people/ui/add_me/ask_to_add.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/semantics.h"
#include "vendrel/src/components/tests/zbar_read.h"

namespace people {
namespace {

namespace ui = engine::ui;

const std::string kId = "0123456789abcdef0123456789abcdef";

TEST(OwnAddMeLink, MadeFromTheIdTheRelayAndTheSite) {
  struct Case {
    std::optional<std::string> id, relay;
    std::vector<std::string> sites;
    std::string link;
  } cases[] = {
      {kId, std::nullopt, {}, "zelkomsg://add/kim#" + kId},
      {kId, "own.example.net:8443", {}, "zelkomsg://add/kim#" + kId + "@own.example.net:8443"},
      {std::nullopt, "own.example.net", {}, "zelkomsg://add/kim"},
      {"0123456789ABCDEF0123456789ABCDEF", std::nullopt, {}, "zelkomsg://add/kim"},
      {"0123", std::nullopt, {}, "zelkomsg://add/kim"},
      {kId,
       "own.example.net",
       {"corvel.example", "www.corvel.example"},
       "https://corvel.example/add/kim#" + kId + "@own.example.net"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(addMeLink("kim", c.id, c.relay, c.sites), c.link);
}

TEST(OwnAddMeLink, ReadsBackAsItWasMade) {
  const std::string link = addMeLink("kim", kId, "own.example.net", {});
  EXPECT_EQ(addLinkUsername(link), "kim");
  EXPECT_EQ(addLinkKey(link), kId);
  EXPECT_EQ(addLinkRelay(link), "own.example.net");
}

class Identity : public PeopleService {
 public:
  std::optional<std::string> ownAccountId() const override { return kId; }
};

class OwnRelay : public AddMeRelays {
 public:
  AddPlanRelays now() const override {
    AddPlanRelays relays;
    relays.ownLinkHost = "own.example.net";
    return relays;
  }
};

class AddMeSectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::Sms::instance().install(calls);
    PeopleService::install(std::make_shared<Identity>());
    AddMeRelays::install(std::make_shared<OwnRelay>());
    ui::MediaData media;
    media.size = {900, 800};
    h.root().setMedia(media);
    h.resize({900, 800});
    auto section =
        std::make_shared<ui::Padding>(ui::EdgeInsets::all(24), std::make_shared<AddMeSection>("kim"));
    h.pump(std::make_shared<core::ZelkoDoviridazApp>(settings, section));
    settle();
  }
  void TearDown() override {
    PeopleService::install(nullptr);
    AddMeRelays::install(nullptr);
  }
  void settle() {
    for (int i = 0; i < 5; ++i) {
      base::drain();
      h.settle();
    }
  }
  const std::string link = "zelkomsg://add/kim#" + kId + "@own.example.net";
  std::shared_ptr<core::MemoryCalls> calls = std::make_shared<core::MemoryCalls>();
  core::Sms sms;
  core::AppState settings{sms};
  ui::Harness h{{900, 800}};
};

TEST_F(AddMeSectionTest, CopiesTheWholeLinkAndSharesIt) {
  EXPECT_TRUE(h.byText("Your add-me link").found());
  EXPECT_TRUE(h.byText(link).found());
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/people_add_me_section.png"));
  h.tap(h.byKey("add-me-copy"));
  settle();
  EXPECT_EQ(h.host().clipboard, link);
  EXPECT_TRUE(h.byText("Copied your add-me link").found());
  h.tap(h.byKey("add-me-share"));
  settle();
  ASSERT_EQ(calls->count("shareText"), 1u);
  const auto& shared = calls->log().back();
  EXPECT_EQ(shared.arguments.dump().find("Add me on Corvel") != std::string::npos, true);
  EXPECT_NE(shared.arguments.dump().find(link), std::string::npos);
}

TEST_F(AddMeSectionTest, TheCodeSheetShowsTheLinkAsACode) {
  h.tap(h.byKey("add-me-qr"));
  settle();
  ASSERT_TRUE(h.byKey("add-me-code").found());
  EXPECT_TRUE(h.byText("@kim").found());
  EXPECT_TRUE(h.byText("Scan to add me on Corvel").found());
  EXPECT_NE(h.root().semantics().findByLabel("Your add-me link, as a QR code"), nullptr);
  const std::string png = std::string(ZELKO_BINARY_DIR) + "/people_add_me_code.png";
  EXPECT_TRUE(h.writePng(png));
  std::optional<std::string> read = vendrel::testing::zbarRead(png);
  if (!read) GTEST_SKIP() << vendrel::testing::kNoZbar;
  EXPECT_EQ(*read, link);
  // What a scanning device does with it: the add-me reader names the same person, key and relay.
  EXPECT_EQ(addLinkUsername(*read), "kim");
  EXPECT_EQ(addLinkKey(*read), kId);
  EXPECT_EQ(addLinkRelay(*read), "own.example.net");
}

}  // namespace
}  // namespace people

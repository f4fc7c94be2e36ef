#include "app/doviridaz/ui/compose/compose_model.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "base/main_loop.h"

namespace doviridaz {
namespace {

using core::Json;
using std::chrono::milliseconds;

struct FakeNetworks : NetworkPeople {
  std::vector<std::string> ready;
  std::map<std::string, base::Completer<std::vector<NetworkPerson>>> pending;
  std::vector<std::string> readyNetworks() override { return ready; }
  base::Task<std::vector<NetworkPerson>> findPeople(std::string network, std::string text) override {
    pending[network + "/" + text] = base::Completer<std::vector<NetworkPerson>>();
    return pending[network + "/" + text].task();
  }
};

std::vector<NetworkPerson> people(const std::string& network, int n) {
  std::vector<NetworkPerson> out;
  for (int i = 0; i < n; ++i)
    out.push_back({network, network, std::to_string(i), "P" + std::to_string(i), "", ""});
  return out;
}

class ComposeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sms.install(calls);
    calls->on("searchContacts", [this](const Json& a) -> Json {
      queries.push_back(a["query"].get<std::string>());
      return Json::array({{{"address", "+15550101"}, {"name", "Ann"}, {"label", "mobile"}}});
    });
  }
  void wait(int ms) {
    clock.advance(milliseconds(ms));
    base::drain();
  }

  base::FakeClock clock;
  core::Sms sms;
  std::shared_ptr<core::MemoryCalls> calls = std::make_shared<core::MemoryCalls>();
  FakeNetworks networks;
  std::vector<std::string> queries;
};

TEST(ComposeNumberTest, TypedNumbersAndAddresses) {
  struct Case {
    const char* text;
    bool number;
  };
  for (const auto& c : std::vector<Case>{{"12", false},
                                         {"123", true},
                                         {" +1 (555) 010-1.2 ", true},
                                         {"ann@example.org", true},
                                         {"ann@example", false},
                                         {"55a5", false},
                                         {"Ann", false}})
    EXPECT_EQ(ComposeModel::isTypedNumber(c.text), c.number) << c.text;
}

TEST_F(ComposeTest, SearchesAfterAPauseAndListsContactsWithTheirDetail) {
  ComposeModel model(sms, networks, std::nullopt, clock);
  wait(119);
  EXPECT_TRUE(queries.empty());
  wait(1);
  EXPECT_EQ(queries, (std::vector<std::string>{""}));
  model.setText("a");
  wait(50);
  model.setText("an");
  wait(120);
  EXPECT_EQ(queries, (std::vector<std::string>{"", "an"}));
  ASSERT_EQ(model.hits().size(), 1u);
  EXPECT_EQ(model.hits()[0].detail, "mobile · +15550101");
  model.setText("555 0199");
  EXPECT_EQ(model.hits()[0].detail, "Send to 555 0199");
}

TEST_F(ComposeTest, NetworkPeopleOfAnOlderSearchAreDroppedAndHideOnceSomeoneIsPicked) {
  networks.ready = {"wa", "tg"};
  ComposeModel model(sms, networks, std::nullopt, clock);
  model.setText("bo");
  wait(120);
  model.setText("bob");
  wait(120);
  networks.pending["wa/bo"].complete(people("wa", 3));
  networks.pending["tg/bo"].complete(people("tg", 3));
  base::drain();
  EXPECT_TRUE(model.networkHits().empty()) << "an older search's answer";
  networks.pending["wa/bob"].complete(people("wa", 9));
  base::drain();
  EXPECT_TRUE(model.networkHits().empty()) << "waits for every network";
  wait(8000);
  EXPECT_EQ(model.networkHits().size(), 6u) << "the slow network adds nobody; six per network";
  model.add(core::Person{"+1", std::nullopt, std::nullopt, std::nullopt});
  EXPECT_TRUE(model.networkHits().empty());
}

TEST_F(ComposeTest, NextPicksTheTypedNumberAndOpensOneThreadForEveryone) {
  calls->answer("threadFor", 77);
  ComposeModel model(sms, networks, std::string("Join me"), clock);
  std::optional<std::int64_t> opened;
  std::optional<std::string> draft;
  std::size_t with = 0;
  model.onOpen = [&](std::int64_t thread, const std::vector<core::Person>& people,
                     const std::optional<std::string>& body) {
    opened = thread;
    with = people.size();
    draft = body;
  };
  model.setText("Bob");
  model.submit();
  base::drain();
  EXPECT_FALSE(opened) << "a name with nobody picked opens nothing";
  model.add(core::Person{"+15550101", std::string("Ann"), std::nullopt, std::nullopt});
  model.add(core::Person{"+15550101", std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(model.picked().size(), 1u) << "the same address is picked once";
  EXPECT_TRUE(model.text().empty());
  model.setText(" +1 555 0102 ");
  base::runUntilDone(model.next());
  ASSERT_TRUE(opened);
  EXPECT_EQ(*opened, 77);
  EXPECT_EQ(with, 2u);
  EXPECT_EQ(draft, "Join me");
  const auto& log = calls->log();
  auto it = std::find_if(log.begin(), log.end(), [](const auto& c) { return c.method == "threadFor"; });
  ASSERT_NE(it, log.end());
  EXPECT_EQ(it->arguments["addresses"], Json::array({"+15550101", "+1 555 0102"}));
}

}  // namespace
}  // namespace doviridaz

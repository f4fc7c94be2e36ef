#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/shell/app_shell.h"
#include "app/core/state/app_state.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "app/people/service/people_service.h"
#include "app/people/ui/add_me/add_me_link.h"
#include "app/people/ui/add_me/ask_to_add.h"
#include "base/failure.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/media.h"

namespace people {
namespace {

namespace ui = engine::ui;

const std::string kId = "0123456789abcdef0123456789abcdef";

TEST(AddMeLinks, WhatALinkNames) {
  struct Case {
    std::string link;
    std::optional<std::string> name, key, relay;
  };
  const Case cases[] = {
      {"zelkomsg://add/Ana_Lima", "ana_lima", std::nullopt, std::nullopt},
      {"zelkomsg://add/@ana#" + kId, "ana", kId, std::nullopt},
      {"zelkomsg://add/ana#0123ABCD@Relay.Example.org", "ana", "0123abcd", "relay.example.org"},
      {"zelkomsg://add/ana#@relay.example.org", "ana", std::nullopt, std::nullopt},  // no key, no relay
      {"zelkomsg://add/ana#0123abc", "ana", std::nullopt, std::nullopt},             // 7 digits: no key
      {"zelkomsg://add/ana#0123abcd@nohost", "ana", "0123abcd", std::nullopt},
      {"zelkomsg://add/an", std::nullopt, std::nullopt, std::nullopt},  // too short
      {"https://elsewhere.example/add/ana", std::nullopt, std::nullopt,
       std::nullopt},  // not the maker's site
      {"ana", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(addLinkUsername(c.link), c.name) << c.link;
    EXPECT_EQ(addLinkKey(c.link), c.key) << c.link;
    EXPECT_EQ(addLinkRelay(c.link), c.relay) << c.link;
  }
}

TEST(AddMeLinks, Plans) {
  AddPlanRelays mine;
  mine.hubUrl = "wss://own.example.net/hub";
  mine.ownLinkHost = "own.example.net";
  mine.onDefault = false;
  mine.relayWords = "your own relay, own.example.net";
  mine.isHere = [](const std::string& host) { return host == "home.example.net"; };
  AddPlanRelays standard;
  struct Case {
    const char* what;
    const AddPlanRelays& relays;
    bool key;
    std::optional<std::string> relay;
    std::string first;
    std::string noteStart;
    std::optional<std::string> second;
  };
  const Case cases[] = {
      {"another relay", mine, true, "far.example.org", "ana@far.example.org", "@ana is on far.example.org",
       std::nullopt},
      {"the own links' relay", mine, true, "own.example.net", "ana", "", std::nullopt},
      {"a home relay", mine, true, "home.example.net", "ana", "", std::nullopt},
      {"no relay, default relay in use", standard, true, std::nullopt, "ana", "", std::nullopt},
      {"no relay, a key, another relay in use", mine, true, std::nullopt, "ana", "You use your own relay",
       std::string("ana@") + kDefaultRelayHandleHost},
      {"no relay, no key, another relay in use", mine, false, std::nullopt, "ana", "You use your own relay",
       std::nullopt},
  };
  for (const Case& c : cases) {
    const AddPlan plan = addPlan("ana", c.key, c.relays, c.relay);
    EXPECT_EQ(plan.first, c.first) << c.what;
    EXPECT_EQ(plan.note.value_or("").substr(0, c.noteStart.size()), c.noteStart) << c.what;
    EXPECT_EQ(plan.note.has_value(), !c.noteStart.empty()) << c.what;
    EXPECT_EQ(plan.second, c.second) << c.what;
  }
}

class LinkFriends : public PeopleService {
 public:
  bool available() const override { return true; }
  std::optional<std::string> ownUsername() const override { return own; }
  std::vector<Buddy> known() const override { return people; }
  base::Task<Buddy> addByLink(std::string handle, std::optional<std::string> keyPrefix) override {
    asked.push_back(handle + (keyPrefix ? "#" + *keyPrefix : ""));
    if (refuse.count(handle)) throw zelko::Failure("Nobody is called " + handle);
    if (broken) throw std::runtime_error("The relay hung up");
    co_return Buddy{"9", handle, "", "", standing, "ok", ""};
  }
  std::optional<std::string> own = "mia";
  std::vector<Buddy> people;
  std::vector<std::string> asked;
  std::set<std::string> refuse;
  std::string standing = "asked";
  bool broken = false;
};

class OtherRelay : public AddMeRelays {
 public:
  AddPlanRelays now() const override {
    AddPlanRelays relays;
    relays.onDefault = false;
    relays.relayWords = "own.example.net";
    return relays;
  }
};

class AskToAddTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::Sms::instance().install(std::make_shared<core::MemoryCalls>());
    PeopleService::install(service);
    ui::MediaData media;
    media.size = {900, 700};
    h.root().setMedia(media);
    h.pump(std::make_shared<core::ZelkoDoviridazApp>(settings, std::make_shared<core::AppShell>()));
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
  void open(const std::string& link) {
    askToAdd(core::AppShellState::current()->context(), link);
    settle();
  }
  void pick() {
    h.tap(h.byText("Send a friend request"));
    settle();
  }
  std::shared_ptr<LinkFriends> service = std::make_shared<LinkFriends>();
  core::Sms sms;
  core::AppState settings{sms};
  ui::Harness h{{900, 700}};
};

TEST_F(AskToAddTest, LinksThatEndBeforeTheQuestion) {
  service->people = {Buddy{"5", "bob", "", "", "yes", "ok", ""}};
  struct Case {
    std::optional<std::string> own;
    std::string link, toast;
  };
  const Case cases[] = {
      {"mia", "zelkomsg://add/ab", "That add-me link isn't complete. Ask for it again."},
      {"mia", "zelkomsg://add/MIA", "That's your own add-me link."},
      {"mia", "zelkomsg://add/bob", "You and @bob are friends already."},
      {std::nullopt, "zelkomsg://add/ana",
       "Choose a username first (Settings › Me › Profile), then open the link again."},
  };
  for (const Case& c : cases) {
    service->own = c.own;
    open(c.link);
    EXPECT_TRUE(h.byText(c.toast).found()) << c.link;
    EXPECT_FALSE(h.byText("Send a friend request").found()) << c.link;
  }
  EXPECT_TRUE(service->asked.empty());
}

TEST_F(AskToAddTest, AskingSendsTheRequestWithTheLinksKey) {
  open("zelkomsg://add/Ana#0123abcd");
  ASSERT_TRUE(h.byText("Send @ana a friend request?").found());
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/people_ask_to_add.png"));
  pick();
  EXPECT_EQ(service->asked, (std::vector<std::string>{"ana#0123abcd"}));
  EXPECT_TRUE(h.byText("Asked @ana").found());
  service->standing = "yes";  // they had asked first: the request accepts theirs
  open("zelkomsg://add/ana");
  pick();
  EXPECT_TRUE(h.byText("You and @ana are friends").found());
}

TEST_F(AskToAddTest, TheSecondPlaceOnlyAfterTheServicesOwnRefusal) {
  AddMeRelays::install(std::make_shared<OtherRelay>());
  service->refuse = {"ana"};
  open("zelkomsg://add/ana#0123abcd");
  EXPECT_TRUE(h.byText(addMeUnnamedWords("own.example.net", "ana")).found());
  pick();
  EXPECT_EQ(service->asked,
            (std::vector<std::string>{"ana#0123abcd",
                                      std::string("ana@") + kDefaultRelayHandleHost + "#0123abcd"}));
  EXPECT_TRUE(h.byText("Asked @ana").found());

  service->asked.clear();
  service->refuse.clear();
  service->broken = true;
  open("zelkomsg://add/ana#0123abcd");
  pick();
  EXPECT_EQ(service->asked, (std::vector<std::string>{"ana#0123abcd"}));
  EXPECT_TRUE(h.byText("The relay hung up").found());
}

TEST(AddByLink, AServiceThatCannotCheckKeysSendsNothing) {
  class Plain : public PeopleService {
   public:
    base::Task<Buddy> add(std::string handle) override {
      added.push_back(handle);
      co_return Buddy{"1", handle, "", "", "asked", "ok", ""};
    }
    std::vector<std::string> added;
  } plain;
  std::vector<std::string> outcomes;
  for (std::optional<std::string> key :
       {std::optional<std::string>(), std::optional<std::string>("0123abcd")}) {
    [](PeopleService* service, std::optional<std::string> key,
       std::vector<std::string>* out) -> base::Task<void> {
      try {
        std::string handle = "ana";
        Buddy person = co_await service->addByLink(handle, key);
        out->push_back("asked " + person.username);
      } catch (const zelko::Failure& refusal) {
        out->push_back(refusal.what());
      }
    }(&plain, key, &outcomes);
    base::drain();
  }
  EXPECT_EQ(outcomes, (std::vector<std::string>{
                          "asked ana", "This link's key can't be checked here, so no request was sent."}));
  EXPECT_EQ(plain.added, (std::vector<std::string>{"ana"}));
}

}  // namespace
}  // namespace people

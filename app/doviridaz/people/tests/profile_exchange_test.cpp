#include "app/doviridaz/people/profile_exchange.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/doviridaz/people/buddies_file.h"
#include "base/bytes.h"

namespace doviridaz {
namespace {

namespace fs = std::filesystem;

// The own profile held in memory, with the piece rules the profile service applies.
struct MemoryProfile : OwnProfile {
  std::string name = "Ann", bioText = "hi", pic, sharp, statusText = "around", bannerText;
  std::map<std::string, std::int64_t> at;
  std::map<std::string, base::OrderedJson> taken;
  int syncs = 0;

  std::optional<std::string> username() const override { return "ann"; }
  std::string displayName() const override { return name; }
  std::string bio() const override { return bioText; }
  std::string picture() const override { return pic; }
  std::string pictureSharp() const override { return sharp; }
  std::string status() const override { return statusText; }
  std::string banner() const override { return bannerText; }
  std::int64_t ownAt(const std::string& piece) const override {
    auto it = at.find(piece);
    return it == at.end() ? 0 : it->second;
  }
  std::vector<base::OrderedJson> ownPieces(const std::string& piece) const override {
    if (piece == "words")
      return {base::OrderedJson{{"n", name}, {"b", bioText}, {"st", statusText}, {"sl", false}}};
    if (piece == "picture") {
      if (pic.empty()) return {base::OrderedJson{{"p", ""}}};
      return {base::OrderedJson{{"p", pic}}, base::OrderedJson{{"pp", sharp}}};
    }
    if (piece == "banner") return {base::OrderedJson{{"bp", bannerText}}};
    return {};
  }
  bool takeOwn(const std::string& piece, std::int64_t time, const base::OrderedJson& parts) override {
    if (time <= ownAt(piece)) return false;
    at[piece] = time;
    taken[piece] = parts;
    if (piece == "words") name = parts.value("n", name);
    if (piece == "picture") {
      pic = parts.value("p", "");
      sharp = parts.value("pp", "");
    }
    return true;
  }
  base::Task<void> syncOwnWords() override {
    ++syncs;
    co_return;
  }
};

struct Sent {
  std::string to, kind;
  base::OrderedJson body;
  bool keep = false;
};

struct Device;

// Two devices of one account and a friend; what one sends arrives at the other as the bytes peers send.
struct RecordingLink : PeopleLink {
  std::string ownId;
  std::vector<Sent> sent;
  std::vector<base::OrderedJson> phone;
  Device* other = nullptr;  // this account's other device
  bool isRemote = false;

  base::Task<bool> send(std::string id, std::string kind, base::OrderedJson body, bool) override {
    sent.push_back({id, kind, base::OrderedJson::parse(base::compact(body))});
    co_return true;
  }
  base::Task<bool> sendMine(std::string kind, base::OrderedJson body, bool keep) override;
  base::Task<void> askPhone(base::OrderedJson request) override {
    phone.push_back(request);
    co_return;
  }
  std::optional<OwnAccount> me() const override { return OwnAccount{ownId, "key", std::nullopt}; }
  bool remote() const override { return isRemote; }
};

struct Device {
  Device(const fs::path& dir, base::Clock& clock)
      : buddies(std::make_shared<BuddiesFile>(dir / "people.json")) {
    link = std::make_shared<RecordingLink>();
    link->ownId = std::string(32, 'a');
    me = std::make_shared<MemoryProfile>();
    exchange = std::make_unique<ProfileExchange>(buddies, link, me, nullptr, clock);
  }
  Buddies buddies;
  std::shared_ptr<RecordingLink> link;
  std::shared_ptr<MemoryProfile> me;
  std::unique_ptr<ProfileExchange> exchange;
};

base::Task<bool> RecordingLink::sendMine(std::string kind, base::OrderedJson body, bool keep) {
  sent.push_back({"mine", kind, body, keep});
  if (other) {
    const std::string bytes = base::compact(body);
    Device* to = other;
    const std::string from = ownId;
    base::post([to, from, bytes] { to->exchange->heardOwnProfile(from, *base::parseJson(bytes)); });
  }
  co_return true;
}

class ProfileExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("profile-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    a = std::make_unique<Device>(dir / "a", clock);
    b = std::make_unique<Device>(dir / "b", clock);
    a->link->other = b.get();
    b->link->other = a.get();
    Buddy bob;
    bob.username = "bob";
    bob.id = std::string(32, 'b');
    bob.key = "kb";
    a->buddies.put(bob);
    a->buddies.save();
  }
  void TearDown() override {
    base::drain();
    a.reset();
    b.reset();
    fs::remove_all(dir);
  }
  int mineSent(const Device& d) const {
    return static_cast<int>(std::count_if(d.link->sent.begin(), d.link->sent.end(),
                                          [](const Sent& s) { return s.to == "mine"; }));
  }

  fs::path dir;
  base::FakeClock clock;
  std::unique_ptr<Device> a, b;
};

TEST_F(ProfileExchangeTest, TheBannerTravelsInsideWhenItFitsAndApartWhenNot) {
  struct Case {
    const char* what;
    std::string banner;
    std::size_t picture;
    const char* bp;  // the body's "bp": "same", "none" (left out), or the literal text
    bool apart;
  };
  const std::string usable = base::toBase64(base::Bytes(9000, 1));  // 12,000 characters
  const Case cases[] = {
      {"fits", usable, 1000, "same", false},
      {"too long with the picture", usable, 47'000, "none", true},
      {"empty", "", 1000, "", false},
      {"not a picture text", "not base64!", 1000, "", false},
      {"over 12000 characters", base::toBase64(base::Bytes(9100, 1)), 1000, "", false},
  };
  for (const auto& c : cases) {
    a->link->sent.clear();
    a->me->bannerText = c.banner;
    a->me->pic = std::string(c.picture, 'P');
    EXPECT_TRUE(base::runUntilDone(a->exchange->tellProfile(std::string(32, 'b'), "me"))) << c.what;
    ASSERT_EQ(a->link->sent.size(), c.apart ? 2u : 1u) << c.what;
    const auto& body = a->link->sent[0].body;
    EXPECT_EQ(body["s"], "me");
    if (std::string(c.bp) == "none") {
      EXPECT_FALSE(body.contains("bp")) << c.what;
    } else {
      EXPECT_EQ(body["bp"], std::string(c.bp) == "same" ? c.banner : c.bp) << c.what;
    }
    if (c.apart) {
      EXPECT_EQ(a->link->sent[1].body, (base::OrderedJson{{"s", "bn"}, {"bp", c.banner}})) << c.what;
      EXPECT_GT(base::compact(body).size() + c.banner.size() + 8, ProfileExchange::kMostBody);
    }
  }
}

TEST_F(ProfileExchangeTest, SharpPictureGoesOnlyWhenItDiffers) {
  a->me->pic = "small";
  a->me->sharp = "small";
  EXPECT_FALSE(a->exchange->profile().contains("pp"));
  a->me->sharp = "sharp";
  EXPECT_EQ(a->exchange->profile()["pp"], "sharp");
  a->me->pic = "";
  a->me->sharp = "";
  auto plain = a->exchange->profile();
  EXPECT_FALSE(plain.contains("p"));
  EXPECT_EQ(plain["u"], "ann");
  EXPECT_EQ(plain["l"], base::OrderedJson::object()) << "links are shared only when the user says so";
}

TEST_F(ProfileExchangeTest, HeardPicturesFollowTheRules) {
  struct Case {
    const char* what;
    base::Json body;
    std::optional<std::string> picture;
  };
  const std::string big(48'001, 'x');
  const Case cases[] = {
      {"sharp wins", {{"p", "s"}, {"pp", "S"}}, "S"},
      {"empty sharp falls back", {{"p", "s"}, {"pp", ""}}, "s"},
      {"long sharp falls back", {{"p", "s"}, {"pp", big}}, "s"},
      {"long picture not taken", {{"p", big}}, std::nullopt},
      {"full profile without picture clears", {{"st", ""}}, ""},
      {"no status, no picture keeps", {{"n", "x"}}, std::nullopt},
      {"full profile with a long picture clears", {{"p", big}, {"st", "x"}}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HeardProfile::of(c.body).picture, c.picture) << c.what;

  Buddy person;
  person.picture = "old";
  person.name = "Old";
  person.banner = "b";
  Buddy kept = ProfileExchange::heardInto(person, base::Json{{"n", "New"}});
  EXPECT_EQ(kept.picture, "old");
  EXPECT_EQ(kept.name, "New");
  EXPECT_EQ(kept.banner, "b");
  Buddy cleared = ProfileExchange::heardInto(person, base::Json{{"st", "busy"}, {"bp", "%%"}});
  EXPECT_EQ(cleared.picture, "");
  EXPECT_EQ(cleared.status, "busy");
  EXPECT_EQ(cleared.banner, "") << "an unusable banner clears the stored one";
}

TEST_F(ProfileExchangeTest, OnARemoteDeviceSharingOnlyAsksThePhone) {
  a->link->isRemote = true;
  base::runUntilDone(a->exchange->shareProfile());
  EXPECT_TRUE(a->link->sent.empty());
  ASSERT_EQ(a->link->phone.size(), 1u);
  EXPECT_EQ(a->link->phone[0], (base::OrderedJson{{"op", "share"}}));
  a->link->isRemote = false;
  base::runUntilDone(a->exchange->shareProfile());
  ASSERT_EQ(a->link->sent.size(), 1u);
  EXPECT_EQ(a->link->sent[0].to, std::string(32, 'b'));
}

TEST_F(ProfileExchangeTest, AChangedPieceReachesTheOtherOwnDeviceAfterItsWait) {
  EXPECT_FALSE(base::runUntilDone(a->exchange->tellOwnProfile("words")))
      << "a piece never changed is not told";
  EXPECT_EQ(mineSent(*a), 0);

  a->me->pic = "small";
  a->me->sharp = "sharp";
  a->me->at["picture"] = 1000;
  a->exchange->ownProfileSoon("picture");
  clock.advance(std::chrono::milliseconds(1999));
  a->exchange->ownProfileSoon("picture");
  clock.advance(std::chrono::milliseconds(1999));
  EXPECT_EQ(mineSent(*a), 0) << "a further change restarts the wait";
  clock.advance(std::chrono::milliseconds(1));
  base::runUntil([&] { return b->me->ownAt("picture") == 1000; });
  EXPECT_EQ(mineSent(*a), 2);
  EXPECT_EQ(b->me->pic, "small");
  EXPECT_EQ(b->me->sharp, "sharp");
  EXPECT_TRUE(a->link->sent[0].keep);

  a->me->at["words"] = 5;
  a->me->name = "Ann B";
  a->exchange->ownProfileSoon("words");
  clock.advance(ProfileExchange::kPieceWait);
  base::runUntil([&] { return b->me->name == "Ann B"; });
  EXPECT_EQ(a->me->syncs, 1) << "words are also synced with the relay copy";
}

TEST_F(ProfileExchangeTest, RequestsAreAnsweredOnlyWithNewerPiecesAtMostEvery30Seconds) {
  a->link->other = nullptr;  // only what this device sends is counted
  a->me->pic = "small";
  a->me->at = {{"words", 10}, {"picture", 20}, {"banner", 30}};
  const base::Json equal = {{"q", {{"words", 10}, {"picture", 20}, {"banner", 30}}}};
  EXPECT_TRUE(a->exchange->heardOwnProfile(a->link->ownId, equal).request);
  base::drain();
  EXPECT_EQ(mineSent(*a), 0) << "equal times: no answer and no request";

  const base::Json older = {{"q", {{"words", 10}, {"picture", 19}, {"banner", 31}}}, {"k", 1}};
  a->exchange->heardOwnProfile(a->link->ownId, older);
  base::drain();
  // The picture piece (two parts) and a request of its own for the newer banner.
  ASSERT_EQ(mineSent(*a), 3);
  EXPECT_TRUE(a->link->sent[0].keep);
  EXPECT_EQ(std::count_if(a->link->sent.begin(), a->link->sent.end(),
                          [](const Sent& s) { return s.body.contains("q") && !s.keep; }),
            1);
  a->exchange->heardOwnProfile(a->link->ownId, older);
  base::drain();
  EXPECT_EQ(mineSent(*a), 3);
  clock.advance(std::chrono::milliseconds(ProfileExchange::kAgainAfterMs));
  a->exchange->heardOwnProfile(a->link->ownId, older);
  base::drain();
  EXPECT_EQ(mineSent(*a), 6);
  EXPECT_FALSE(a->exchange->heardOwnProfile(std::string(32, 'c'), older).fromOwn);
}

TEST_F(ProfileExchangeTest, PartsCompleteAPieceInAnyOrderOnlyOnceAllArrived) {
  auto part = [](std::int64_t i, std::int64_t of, const char* key, const char* value) {
    return base::Json{{"m", "picture"}, {"t", 500}, {"i", i}, {"of", of}, {key, value}};
  };
  auto& ex = *b->exchange;
  const std::string me = b->link->ownId;
  ex.heardOwnProfile(me, part(2, 3, "x", "2"));
  ex.heardOwnProfile(me, part(2, 3, "x", "2"));
  ex.heardOwnProfile(me, part(0, 3, "p", "small"));
  EXPECT_EQ(b->me->ownAt("picture"), 0) << "a duplicate does not complete the piece";
  ex.heardOwnProfile(me, part(1, 3, "pp", "sharp"));
  EXPECT_EQ(b->me->ownAt("picture"), 500);
  EXPECT_EQ(b->me->taken["picture"], (base::OrderedJson{{"x", "2"}, {"p", "small"}, {"pp", "sharp"}}));

  struct Case {
    const char* what;
    base::Json body;
  };
  const Case ignored[] = {
      {"unknown piece", {{"m", "face"}, {"t", 900}, {"i", 0}, {"of", 1}}},
      {"five parts", {{"m", "banner"}, {"t", 900}, {"i", 0}, {"of", 5}}},
      {"index past the end", {{"m", "banner"}, {"t", 900}, {"i", 1}, {"of", 1}}},
      {"text time", {{"m", "banner"}, {"t", "900"}, {"i", 0}, {"of", 1}}},
      {"not newer", {{"m", "picture"}, {"t", 500}, {"i", 0}, {"of", 1}}},
  };
  for (const auto& c : ignored) {
    ex.heardOwnProfile(me, c.body);
    EXPECT_EQ(b->me->taken.size(), 1u) << c.what;
  }
}

}  // namespace
}  // namespace doviridaz

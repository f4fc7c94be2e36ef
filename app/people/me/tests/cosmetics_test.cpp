#include "app/people/me/cosmetics.h"

#include <gtest/gtest.h>

namespace me {
namespace {

Cosmetic piece(CosmeticKind kind, const std::string& id) {
  for (const auto& c : CosmeticCatalog::of(kind))
    if (c.id == id) return c;
  throw std::runtime_error("no piece " + id);
}

TEST(Cosmetics, TheCatalogueHoldsItsPiecesInOrder) {
  EXPECT_EQ(CosmeticCatalog::all().size(), 139u);
  auto count = [](CosmeticKind k) { return CosmeticCatalog::of(k).size(); };
  EXPECT_EQ(count(CosmeticKind::name), 35u);
  EXPECT_EQ(count(CosmeticKind::decoration), 11u);
  EXPECT_EQ(count(CosmeticKind::frame), 2u);
  EXPECT_EQ(count(CosmeticKind::banner), 10u);
  EXPECT_EQ(count(CosmeticKind::effect), 9u);
  EXPECT_EQ(count(CosmeticKind::nameplate), 64u);
  EXPECT_EQ(count(CosmeticKind::border), 8u);
  EXPECT_EQ(piece(CosmeticKind::name, "one-bit").name, "1-Bit");
  EXPECT_EQ(piece(CosmeticKind::name, "zelko-trail").name, "Zelko Trail");
  EXPECT_EQ(piece(CosmeticKind::nameplate, "rocket").name, "Liftoff");
  EXPECT_EQ(piece(CosmeticKind::nameplate, "galaxy").asset(), "assets/cosmetics/nameplates/galaxy.png");
}

TEST(Cosmetics, JsonKeepsOnlyWellShapedIdsOfKindsInUse) {
  const base::Json value{{"d", "Orbit"}, {"fr", "-x"}, {"ne", "prism"}, {"r", "neon-tube"}};
  const auto worn = Cosmetics::fromJson(value);
  ASSERT_TRUE(worn);
  EXPECT_EQ(*worn, Cosmetics().withKind(CosmeticKind::name, "prism"));
  EXPECT_EQ(Cosmetics::fromJson(base::Json::array()), std::nullopt);
  EXPECT_TRUE(Cosmetics::fromJson({{"d", std::string(41, 'a')}})->isEmpty());
  EXPECT_EQ(Cosmetics::fromJson({{"d", std::string(40, 'a')}})->of(CosmeticKind::decoration),
            std::string(40, 'a'));
  EXPECT_EQ(Cosmetics().withKind(CosmeticKind::border, "neon-tube").toJson(), base::Json::object());
  const auto both =
      Cosmetics().withKind(CosmeticKind::name, "prism").withKind(CosmeticKind::decoration, "orbit-3-moonfae");
  EXPECT_EQ(both.toJson().dump(), R"({"d":"orbit-3-moonfae","ne":"prism"})");
}

TEST(Cosmetics, LevelsPricesAndWornIds) {
  const Cosmetic galaxy = piece(CosmeticKind::nameplate, "galaxy");
  EXPECT_EQ(galaxy.levelIn({"np:galaxy", "np:galaxy-2", "np:galaxy-4"}), 2);
  EXPECT_EQ(galaxy.levelIn({"np:galaxy-2"}), 0);
  EXPECT_EQ(galaxy.levelIn({"np:galaxy", "np:galaxy-2", "np:galaxy-3", "np:galaxy-4", "np:galaxy-5"}), 5);
  EXPECT_EQ(galaxy.priceOfLevel(5), std::nullopt);
  EXPECT_EQ(galaxy.priceOfLevel(1), 1000);
  EXPECT_EQ(galaxy.shownId(), "galaxy-5-prismatic-corvel");
  EXPECT_EQ(galaxy.levelItem(3), "np:galaxy-3");
  EXPECT_EQ(piece(CosmeticKind::name, "prism").shownId(), "prism");

  const Cosmetic station = piece(CosmeticKind::decoration, "space-station");
  EXPECT_FALSE(station.openTo({"d:space-station"}));
  EXPECT_TRUE(station.openTo({"alpha"}));
  EXPECT_TRUE(piece(CosmeticKind::banner, "aurora").openTo({}));

  EXPECT_EQ(CosmeticCatalog::find(CosmeticKind::nameplate, "orbit-3-prismatic")->kind,
            CosmeticKind::nameplate);
  EXPECT_EQ(CosmeticCatalog::find(CosmeticKind::decoration, "orbit-3-prismatic")->id, "orbit");
  EXPECT_EQ(CosmeticCatalog::find(CosmeticKind::name, "galaxy-2"), std::nullopt);
  EXPECT_EQ(CosmeticCatalog::find(CosmeticKind::name, ""), std::nullopt);
}

TEST(Cosmetics, ListedHidesUnlistedPiecesUntilHeld) {
  auto ids = [](const std::vector<Cosmetic>& list) {
    std::vector<std::string> out;
    for (const auto& c : list)
      out.push_back(c.id);
    return out;
  };
  const auto without = ids(CosmeticCatalog::listed(CosmeticKind::nameplate, {}));
  EXPECT_EQ(std::count(without.begin(), without.end(), "corvel"), 0);
  EXPECT_EQ(without.size(), 4u);  // galaxy, orbit, brackets, squiggle, all locked
  const auto with = ids(CosmeticCatalog::listed(CosmeticKind::nameplate, {"np:corvel"}));
  EXPECT_EQ(with.front(), "corvel");
  for (const auto& c : CosmeticCatalog::forSale())
    EXPECT_TRUE(c.price && !c.unlisted && !c.pack);
}

}  // namespace
}  // namespace me

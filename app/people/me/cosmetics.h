#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"

namespace me {

enum class CosmeticKind { decoration, border, banner, name, effect, frame, nameplate };

// The kinds that travel and are offered, in their order; `border` is retired.
const std::vector<CosmeticKind>& kindsInUse();
std::string keyOf(CosmeticKind kind);
std::string assetFolderOf(CosmeticKind kind);
std::string labelOf(CosmeticKind kind);

enum class CosmeticPack { alpha };
struct PackInfo {
  std::string id, title, shortTitle, cover;
};
const PackInfo& packInfo(CosmeticPack pack);
std::vector<CosmeticPack> packsOf(const std::vector<std::string>& held);

// What a person wears: one worn id per kind, empty when nothing of it is worn.
class Cosmetics {
 public:
  Cosmetics() = default;
  const std::string& of(CosmeticKind kind) const { return slots_[static_cast<std::size_t>(kind)]; }
  Cosmetics withKind(CosmeticKind kind, std::string id) const;
  bool isEmpty() const;
  bool operator==(const Cosmetics&) const = default;
  std::size_t hash() const;

  base::Json toJson() const;
  static std::optional<Cosmetics> fromJson(const base::Json& value);
  static bool idShape(const std::string& id);

 private:
  std::array<std::string, 7> slots_;
};

struct PieceChoice {
  std::string id;
  std::string label;
  std::vector<std::pair<std::string, std::string>> options;
  int fromLevel = 1;
};

// One piece of the built-in catalogue.
struct Cosmetic {
  CosmeticKind kind = CosmeticKind::decoration;
  std::string id;
  std::string name;
  std::optional<CosmeticPack> pack;
  std::optional<int> price;
  std::vector<int> levels;
  bool unlisted = false;
  std::vector<PieceChoice> choices;
  std::string colour;
  std::string colour2;
  std::string style;

  std::string shopId() const;
  std::string levelItem(int level) const;
  std::optional<int> priceOfLevel(int level) const;
  bool openTo(const std::vector<std::string>& held) const;
  int levelIn(const std::vector<std::string>& held) const;
  std::string wornId(int level, const std::vector<std::string>& options) const;
  std::string shownId() const;
  bool isWorn(const std::string& worn) const;
  bool coded() const;
  std::string asset() const;
  std::string animated() const;
  int topLevel() const { return static_cast<int>(levels.size()) + 1; }
};

class CosmeticCatalog {
 public:
  static const std::vector<Cosmetic>& all();
  static const std::vector<Cosmetic>& testPieces();
  static std::vector<Cosmetic> of(CosmeticKind kind);
  static std::optional<Cosmetic> find(CosmeticKind kind, const std::string& worn);
  static std::vector<Cosmetic> forSale();
  static std::vector<Cosmetic> offered(CosmeticKind kind, const std::vector<std::string>& held);
  static std::vector<Cosmetic> listed(CosmeticKind kind, const std::vector<std::string>& held);
};

}  // namespace me

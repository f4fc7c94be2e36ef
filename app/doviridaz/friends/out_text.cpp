#include "app/doviridaz/friends/out_text.h"

#include <algorithm>
#include <cmath>

namespace doviridaz {
namespace {

std::optional<std::int64_t> whole(const base::Json& value, const char* key) {
  auto it = value.find(key);
  if (it == value.end() || !it->is_number()) return std::nullopt;
  const double d = it->get<double>();
  if (!std::isfinite(d) || d < -9.0e15 || d > 9.0e15) return std::nullopt;
  return static_cast<std::int64_t>(d);
}

const std::string* textAt(const base::Json& value, const char* key) {
  auto it = value.find(key);
  return it != value.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

}  // namespace

base::OrderedJson OutText::toJson() const {
  base::OrderedJson out = base::OrderedJson::object();
  out["i"] = id;
  out["a"] = address;
  if (peer) out["d"] = *peer;
  out["w"] = text;
  out["r"] = row;
  out["f"] = firstAt;
  out["n"] = nextAt;
  out["t"] = tries;
  return out;
}

std::optional<OutText> OutText::fromJson(const base::Json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto* id = textAt(value, "i");
  const auto* address = textAt(value, "a");
  const auto* words = textAt(value, "w");
  const auto row = whole(value, "r");
  const auto first = whole(value, "f");
  const auto next = whole(value, "n");
  if (!id || !address || !words || !row || !first || !next) return std::nullopt;
  OutText out;
  out.id = *id;
  out.address = *address;
  if (const auto* peer = textAt(value, "d")) out.peer = *peer;
  out.text = *words;
  out.row = *row;
  out.firstAt = *first;
  out.nextAt = *next;
  if (value.contains("t")) {
    const auto tries = whole(value, "t");
    if (!tries) return std::nullopt;
    out.tries = static_cast<int>(std::clamp<std::int64_t>(*tries, 0, 1'000'000));
  }
  return out;
}

std::string outTextsJson(const std::vector<OutText>& queue) {
  base::OrderedJson list = base::OrderedJson::array();
  for (const auto& entry : queue)
    list.push_back(entry.toJson());
  return list.dump();
}

std::vector<OutText> readOutTexts(std::string_view json) {
  std::vector<OutText> out;
  auto parsed = base::parseJson(json);
  if (!parsed || !parsed->is_array()) return out;
  for (const auto& entry : *parsed)
    if (auto read = OutText::fromJson(entry)) out.push_back(std::move(*read));
  return out;
}

}  // namespace doviridaz

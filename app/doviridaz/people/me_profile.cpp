#include "app/doviridaz/people/me_profile.h"

namespace doviridaz {
namespace {

base::OrderedJson ordered(const base::Json& value) {
  return base::OrderedJson::parse(value.dump());
}

}  // namespace

std::vector<OwnLink> MeProfile::ownLinks() const {
  std::vector<OwnLink> out;
  for (const auto& link : me_.ownLinks())
    out.push_back(OwnLink{link.label(), link.address()});
  return out;
}

base::OrderedJson MeProfile::cosmetics() const {
  return ordered(me_.cosmetics().toJson());
}

std::vector<std::pair<std::string, std::string>> MeProfile::links() const {
  const auto& all = me_.links();
  return {all.begin(), all.end()};
}

std::vector<base::OrderedJson> MeProfile::ownPieces(const std::string& piece) const {
  std::vector<base::OrderedJson> out;
  for (const auto& part : me_.ownPieces(piece))
    out.push_back(ordered(part));
  return out;
}

bool MeProfile::takeOwn(const std::string& piece, std::int64_t time, const base::OrderedJson& parts) {
  return me_.takeOwn(piece, time, base::Json::parse(parts.dump()));
}

base::Task<void> MeProfile::syncOwnWords() {
  co_await me_.syncOwnWords();
}

}  // namespace doviridaz

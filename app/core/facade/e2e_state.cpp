#include "app/core/facade/e2e_state.h"

#include "app/core/records/read_rules.h"
#include "app/core/records/shape_error.h"

namespace core {

bool E2eState::isId(const base::Json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  if (text.size() != 32) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

E2eState E2eState::from(const base::Json& map) {
  E2eState s;
  s.address = stringOr(map, "address");
  s.state = stringOr(map, "state", "none");
  s.verified = exactlyTrue(map, "verified");
  s.changed = exactlyTrue(map, "changed");
  s.safety = optionalString(map, "safety");
  if (const base::Json* person = present(map, "person")) {
    if (!person->is_object()) throw ShapeError("\"person\" is not a map");
    s.person = Person::from(*person);
  }
  s.hasZelko = exactlyTrue(map, "hasZelko");
  s.declined = exactlyTrue(map, "declined");
  s.plain = wholeOr(map, "plain", 0);
  s.friendState = stringOr(map, "friend");
  if (const base::Json* id = present(map, "id"); id && isId(*id)) s.id = id->get<std::string>();
  if (const base::Json* others = present(map, "others"); others && others->is_array())
    for (const auto& other : *others)
      if (isId(other)) s.others.push_back(other.get<std::string>());
  return s;
}

base::Json E2eState::toJson() const {
  base::Json j = {{"address", address}, {"state", state},        {"verified", verified},
                  {"changed", changed}, {"hasZelko", hasZelko},  {"declined", declined},
                  {"plain", plain},     {"friend", friendState}, {"others", others}};
  if (safety) j["safety"] = *safety;
  if (person) j["person"] = person->toJson();
  if (id) j["id"] = *id;
  return j;
}

E2eState E2eState::withFriend(std::string friendship) const {
  E2eState copy = *this;
  copy.friendState = std::move(friendship);
  return copy;
}

}  // namespace core

#include "app/core/records/person.h"

#include "app/core/records/read_rules.h"

namespace core {

Person Person::from(const base::Json& map) {
  Person p;
  p.address = stringOr(map, "address");
  p.name = optionalString(map, "name");
  p.photo = optionalString(map, "photo");
  p.business = optionalString(map, "business");
  return p;
}

base::Json Person::toJson() const {
  base::Json j = {{"address", address}};
  if (name) j["name"] = *name;
  if (photo) j["photo"] = *photo;
  if (business) j["business"] = *business;
  return j;
}

std::string Person::label() const {
  if (name && !name->empty()) return *name;
  if (business && !business->empty()) return *business;
  return address;
}

}  // namespace core

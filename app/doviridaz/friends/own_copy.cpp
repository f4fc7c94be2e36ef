#include "app/doviridaz/friends/own_copy.h"

#include <algorithm>
#include <cmath>

#include "app/net/switchboard/envelope.h"

namespace doviridaz {
namespace {

template <typename J>
std::optional<std::int64_t> number(const J& value, const char* key) {
  auto it = value.find(key);
  if (it == value.end() || !it->is_number()) return std::nullopt;
  const double d = it->template get<double>();
  if (!std::isfinite(d) || d < -9.0e15 || d > 9.0e15) return std::nullopt;
  return static_cast<std::int64_t>(d);
}

template <typename J>
bool isOne(const J& value, const char* key) {
  auto n = number(value, key);
  return n && *n == 1;
}

}  // namespace

std::string OwnCopy::messageId() const {
  auto it = body.find("i");
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

base::OrderedJson OwnCopy::toJson() const {
  base::OrderedJson out = base::OrderedJson::object();
  out["e"] = envelopeId;
  out["b"] = body;
  out["f"] = madeAt;
  out["n"] = sends;
  out["x"] = nextAt;
  if (firstAt > 0) out["h"] = firstAt;
  return out;
}

std::optional<OwnCopy> OwnCopy::fromJson(const base::OrderedJson& value, std::int64_t now) {
  if (!value.is_object()) return std::nullopt;
  auto e = value.find("e");
  auto b = value.find("b");
  OwnCopy copy;
  if (e != value.end() && e->is_string() && b != value.end() && b->is_object() && b->contains("i") &&
      (*b)["i"].is_string()) {
    copy.envelopeId = e->get<std::string>();
    copy.body = *b;
    const auto made = number(value, "f");
    copy.madeAt = made && *made >= 1 ? *made : now;
    copy.sends = static_cast<int>(std::clamp<std::int64_t>(number(value, "n").value_or(0), 0, 1'000'000));
    copy.nextAt = number(value, "x").value_or(0);
    copy.firstAt = number(value, "h").value_or(0);
    return copy;
  }
  auto i = value.find("i");
  if (i != value.end() && i->is_string()) {
    copy.envelopeId = net::Envelope::newId();
    copy.body = value;
    copy.madeAt = now;
    return copy;
  }
  return std::nullopt;
}

std::optional<MineText> MineText::read(const base::Json& body) {
  if (!body.is_object()) return std::nullopt;
  auto a = body.find("a");
  auto t = body.find("t");
  auto i = body.find("i");
  const auto at = number(body, "at");
  if (a == body.end() || !a->is_string() || !a->get_ref<const std::string&>().starts_with("@"))
    return std::nullopt;
  if (t == body.end() || !t->is_string() || t->get_ref<const std::string&>().empty()) return std::nullopt;
  if (i == body.end() || !i->is_string() || !at) return std::nullopt;
  MineText m;
  m.address = a->get<std::string>();
  m.text = t->get<std::string>();
  m.id = i->get<std::string>();
  m.at = *at;
  auto o = body.find("o");
  m.out = o != body.end() && o->is_boolean() && o->get<bool>();
  m.fresh = isOne(body, "n");
  m.passedOn = isOne(body, "p");
  return m;
}

}  // namespace doviridaz

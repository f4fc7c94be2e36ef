#include "app/net/switchboard/envelope.h"

#include <cmath>

#include "app/net/sealing/net_crypto.h"
#include "base/clock.h"
#include "base/text.h"

namespace net {

namespace {


// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool validUtf8(base::ByteView b) {
  std::size_t i = 0;
  while (i < b.size()) {
    const unsigned char c = b[i];
    std::size_t extra;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= b.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b[i + k] & 0x3F);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

// Whether arrays and objects nest at most `limit` deep. Copying or writing a JSON value recurses once per
// level, so a small packet of brackets would otherwise exhaust the stack.
bool nestingWithin(base::ByteView b, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const auto c = b[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

std::string Envelope::newId() {
  return NetCrypto::hex(NetCrypto::randomBytes(8));
}

Envelope::Envelope(std::string kind) : Envelope(std::move(kind), Options{}) {}

Envelope::Envelope(std::string kind, Options options)
    : id_(options.id ? *options.id : newId()),
      kind_(std::move(kind)),
      body_(options.body.is_object() ? std::move(options.body) : base::OrderedJson::object()),
      at_(options.at ? *options.at : base::Clock::current().epochMs()),
      ack_(options.ack),
      fs_(std::move(options.fs)) {}

base::Bytes Envelope::encode() const {
  base::OrderedJson j = base::OrderedJson::object();
  j["i"] = id_;
  j["k"] = kind_;
  j["a"] = at_;
  if (!body_.empty()) j["b"] = body_;
  if (!ack_) j["n"] = 1;
  if (fs_) j["f"] = *fs_;
  return base::bytesOf(j.dump(-1, ' ', false, base::OrderedJson::error_handler_t::strict));
}

std::optional<Envelope> Envelope::decode(base::ByteView bytes) {
  try {
    if (!validUtf8(bytes) || !nestingWithin(bytes, maxNesting)) return std::nullopt;
    auto parsed = base::parseOrderedJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const base::OrderedJson& j = *parsed;
    auto i = j.find("i");
    auto k = j.find("k");
    if (i == j.end() || k == j.end() || !i->is_string() || !k->is_string()) return std::nullopt;
    Envelope e;
    e.id_ = i->get<std::string>();
    const std::size_t idLength = base::utf16Length(e.id_);
    if (idLength < 1 || idLength > 64) return std::nullopt;
    e.kind_ = k->get<std::string>();
    if (auto b = j.find("b"); b != j.end() && !b->is_null()) {
      if (!b->is_object()) return std::nullopt;
      e.body_ = *b;
    }
    if (auto a = j.find("a"); a != j.end() && !a->is_null()) {
      if (a->is_number_integer() && !a->is_number_unsigned()) {
        e.at_ = a->get<std::int64_t>();
      } else if (a->is_number_unsigned()) {
        const auto u = a->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        e.at_ = static_cast<std::int64_t>(u);
      } else if (a->is_number_float()) {
        const double d = std::trunc(a->get<double>());
        // A time outside what 64 bits hold is no time at all.
        if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) return std::nullopt;
        e.at_ = static_cast<std::int64_t>(d);
      } else {
        return std::nullopt;
      }
    }
    if (auto n = j.find("n"); n != j.end() && n->is_number()) e.ack_ = !(n->get<double>() == 1.0);
    if (auto f = j.find("f"); f != j.end() && f->is_object()) e.fs_ = *f;
    return e;
  } catch (...) {
    return std::nullopt;
  }
}

Envelope Envelope::withFs(base::OrderedJson bundle) const {
  Envelope e = *this;
  e.fs_ = std::move(bundle);
  return e;
}

bool Envelope::nobodyWrote() const {
  if (kind_ == "vouch" || kind_ == "home" || kind_ == "typing" || kind_ == "ack" || kind_ == "ping") return true;
  if (kind_ != "buddy") return false;
  auto s = body_.find("s");
  if (s == body_.end() || !s->is_string()) return false;
  const auto& v = s->get_ref<const std::string&>();
  return v == "me" || v == "bn" || v == "vo" || v == "ga";
}

std::string Envelope::toString() const {
  return "Envelope(" + kind_ + " " + id_ + ")";
}

}  // namespace net

#include "engine/standard_codec.h"

#include <cstring>

namespace engine {
namespace {

enum Tag : std::uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kLargeInt = 5,
  kFloat64 = 6,
  kString = 7,
  kUint8List = 8,
  kInt32List = 9,
  kInt64List = 10,
  kFloat64List = 11,
  kList = 12,
  kMap = 13,
  kFloat32List = 14,
};

// Nesting deeper than this is refused rather than risking the stack on hostile input.
constexpr int kMaxDepth = 512;

class Writer {
 public:
  base::Bytes out;

  void byte(std::uint8_t b) { out.push_back(b); }
  template <typename T>
  void number(T v) {
    std::uint8_t raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));  // the host is little-endian, as the codec is
    out.insert(out.end(), raw, raw + sizeof(T));
  }
  void size(std::size_t n) {
    if (n < 254) {
      byte(static_cast<std::uint8_t>(n));
    } else if (n <= 0xffff) {
      byte(254);
      number(static_cast<std::uint16_t>(n));
    } else {
      byte(255);
      number(static_cast<std::uint32_t>(n));
    }
  }
  void align(std::size_t to) {
    while (out.size() % to != 0)
      byte(0);
  }
  template <typename T>
  void list(const std::vector<T>& v) {
    size(v.size());
    align(sizeof(T));
    for (T x : v)
      number(x);
  }

  void value(const EncodableValue& v) {
    std::visit(
        [this](const auto& x) {
          using X = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<X, std::monostate>) {
            byte(kNull);
          } else if constexpr (std::is_same_v<X, bool>) {
            byte(x ? kTrue : kFalse);
          } else if constexpr (std::is_same_v<X, std::int32_t>) {
            byte(kInt32);
            number(x);
          } else if constexpr (std::is_same_v<X, std::int64_t>) {
            byte(kInt64);
            number(x);
          } else if constexpr (std::is_same_v<X, double>) {
            byte(kFloat64);
            align(8);
            number(x);
          } else if constexpr (std::is_same_v<X, std::string>) {
            byte(kString);
            size(x.size());
            out.insert(out.end(), x.begin(), x.end());
          } else if constexpr (std::is_same_v<X, std::vector<std::uint8_t>>) {
            byte(kUint8List);
            size(x.size());
            out.insert(out.end(), x.begin(), x.end());
          } else if constexpr (std::is_same_v<X, std::vector<std::int32_t>>) {
            byte(kInt32List);
            list(x);
          } else if constexpr (std::is_same_v<X, std::vector<std::int64_t>>) {
            byte(kInt64List);
            list(x);
          } else if constexpr (std::is_same_v<X, std::vector<double>>) {
            byte(kFloat64List);
            list(x);
          } else if constexpr (std::is_same_v<X, std::vector<float>>) {
            byte(kFloat32List);
            list(x);
          } else if constexpr (std::is_same_v<X, EncodableList>) {
            byte(kList);
            size(x.size());
            for (const auto& e : x)
              value(e);
          } else if constexpr (std::is_same_v<X, EncodableMap>) {
            byte(kMap);
            size(x.size());
            for (const auto& [k, e] : x) {
              value(k);
              value(e);
            }
          }
        },
        v.variant());
  }
};

class Reader {
 public:
  explicit Reader(base::ByteView in) : in_(in) {}

  bool atEnd() const { return pos_ == in_.size(); }

  bool byte(std::uint8_t& b) {
    if (pos_ >= in_.size()) return false;
    b = in_[pos_++];
    return true;
  }
  template <typename T>
  bool number(T& v) {
    if (in_.size() - pos_ < sizeof(T)) return false;
    std::memcpy(&v, in_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }
  bool size(std::size_t& n) {
    std::uint8_t b;
    if (!byte(b)) return false;
    if (b < 254) {
      n = b;
    } else if (b == 254) {
      std::uint16_t v;
      if (!number(v)) return false;
      n = v;
    } else {
      std::uint32_t v;
      if (!number(v)) return false;
      n = v;
    }
    return true;
  }
  bool align(std::size_t to) {
    const std::size_t mod = pos_ % to;
    if (mod == 0) return true;
    const std::size_t skip = to - mod;
    if (in_.size() - pos_ < skip) return false;
    pos_ += skip;
    return true;
  }
  bool bytes(std::size_t n, const std::uint8_t*& p) {
    if (in_.size() - pos_ < n) return false;
    p = in_.data() + pos_;
    pos_ += n;
    return true;
  }
  template <typename T>
  bool list(std::vector<T>& v) {
    std::size_t n;
    if (!size(n) || !align(sizeof(T))) return false;
    if ((in_.size() - pos_) / sizeof(T) < n) return false;
    v.resize(n);
    if (n > 0) std::memcpy(v.data(), in_.data() + pos_, n * sizeof(T));
    pos_ += n * sizeof(T);
    return true;
  }

  bool value(EncodableValue& v, int depth) {
    if (depth > kMaxDepth) return false;
    std::uint8_t tag;
    if (!byte(tag)) return false;
    switch (tag) {
      case kNull:
        v = EncodableValue();
        return true;
      case kTrue:
        v = EncodableValue(true);
        return true;
      case kFalse:
        v = EncodableValue(false);
        return true;
      case kInt32: {
        std::int32_t x;
        if (!number(x)) return false;
        v = EncodableValue(x);
        return true;
      }
      case kInt64: {
        std::int64_t x;
        if (!number(x)) return false;
        v = EncodableValue(x);
        return true;
      }
      case kFloat64: {
        double x;
        if (!align(8) || !number(x)) return false;
        v = EncodableValue(x);
        return true;
      }
      case kLargeInt:  // a big integer written as its hexadecimal text
      case kString: {
        std::size_t n;
        const std::uint8_t* p;
        if (!size(n) || !bytes(n, p)) return false;
        v = EncodableValue(std::string(reinterpret_cast<const char*>(p), n));
        return true;
      }
      case kUint8List: {
        std::size_t n;
        const std::uint8_t* p;
        if (!size(n) || !bytes(n, p)) return false;
        v = EncodableValue(std::vector<std::uint8_t>(p, p + n));
        return true;
      }
      case kInt32List:
        return typed<std::int32_t>(v);
      case kInt64List:
        return typed<std::int64_t>(v);
      case kFloat64List:
        return typed<double>(v);
      case kFloat32List:
        return typed<float>(v);
      case kList: {
        std::size_t n;
        if (!size(n) || n > in_.size() - pos_) return false;  // each entry takes at least one byte
        EncodableList list;
        list.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
          EncodableValue e;
          if (!value(e, depth + 1)) return false;
          list.push_back(std::move(e));
        }
        v = EncodableValue(std::move(list));
        return true;
      }
      case kMap: {
        std::size_t n;
        if (!size(n) || n > (in_.size() - pos_) / 2) return false;
        EncodableMap map;
        map.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
          EncodableValue k, e;
          if (!value(k, depth + 1) || !value(e, depth + 1)) return false;
          map.emplace_back(std::move(k), std::move(e));
        }
        v = EncodableValue(std::move(map));
        return true;
      }
      default:
        return false;
    }
  }

 private:
  template <typename T>
  bool typed(EncodableValue& v) {
    std::vector<T> x;
    if (!list(x)) return false;
    v = EncodableValue(std::move(x));
    return true;
  }

  base::ByteView in_;
  std::size_t pos_ = 0;
};

}  // namespace

base::Bytes StandardMessageCodec::encode(const EncodableValue& value) {
  Writer w;
  w.value(value);
  return std::move(w.out);
}

std::optional<EncodableValue> StandardMessageCodec::decode(base::ByteView message) {
  Reader r(message);
  EncodableValue v;
  if (!r.value(v, 0) || !r.atEnd()) return std::nullopt;
  return v;
}

base::Bytes StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
  Writer w;
  w.value(EncodableValue(call.method));
  w.value(call.arguments);
  return std::move(w.out);
}

std::optional<MethodCall> StandardMethodCodec::decodeMethodCall(base::ByteView message) {
  Reader r(message);
  EncodableValue name, args;
  if (!r.value(name, 0) || !name.string() || !r.value(args, 0) || !r.atEnd()) return std::nullopt;
  return MethodCall{*name.string(), std::move(args)};
}

base::Bytes StandardMethodCodec::encodeResult(const MethodResult& result) {
  Writer w;
  switch (result.kind) {
    case MethodResult::Kind::notImplemented:
      break;
    case MethodResult::Kind::success:
      w.byte(0);
      w.value(result.value);
      break;
    case MethodResult::Kind::error:
      w.byte(1);
      w.value(EncodableValue(result.errorCode));
      w.value(result.errorMessage ? EncodableValue(*result.errorMessage) : EncodableValue());
      w.value(result.errorDetails);
      break;
  }
  return std::move(w.out);
}

std::optional<MethodResult> StandardMethodCodec::decodeResult(base::ByteView reply) {
  if (reply.empty()) return MethodResult::notImplemented();
  Reader r(reply);
  std::uint8_t kind;
  r.byte(kind);
  if (kind == 0) {
    EncodableValue v;
    if (!r.value(v, 0) || !r.atEnd()) return std::nullopt;
    return MethodResult::success(std::move(v));
  }
  if (kind != 1) return std::nullopt;
  EncodableValue code, message, details;
  if (!r.value(code, 0) || !code.string() || !r.value(message, 0) ||
      (!message.isNull() && !message.string()) || !r.value(details, 0))
    return std::nullopt;
  // Some senders add a stack trace after the details; it carries nothing we use.
  if (!r.atEnd()) {
    EncodableValue trace;
    if (!r.value(trace, 0) || !r.atEnd()) return std::nullopt;
  }
  std::optional<std::string> text;
  if (message.string()) text = *message.string();
  return MethodResult::error(*code.string(), text, std::move(details));
}

}  // namespace engine

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <string>

#include "vendrel/src/tokens/css_format_exception.h"
#include "vendrel/src/tokens/css_text.h"
#include "vendrel/src/tokens/css_values.h"

namespace vendrel {

using namespace css_text;

std::vector<std::string> splitTop(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  bool spaces = separator == ' ';
  int depth = 0;
  std::size_t start = 0;
  auto take = [&](std::size_t end) {
    std::string_view piece = trim(text.substr(start, end - start));
    if (!spaces || !piece.empty()) pieces.emplace_back(piece);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '(' || c == '[') {
      ++depth;
    } else if (c == ')' || c == ']') {
      --depth;
    } else if (depth == 0 && (spaces ? (c == ' ' || c == '\n' || c == '\t') : c == separator)) {
      take(i);
      start = i + 1;
    }
  }
  take(text.size());
  return pieces;
}

std::optional<std::pair<std::string, std::string>> cssCall(std::string_view text) {
  std::size_t open = text.find('(');
  if (open == std::string_view::npos || open == 0 || text.back() != ')') return std::nullopt;
  for (std::size_t i = 0; i < open; ++i) {
    if (!isLetter(text[i]) && text[i] != '-') return std::nullopt;
  }
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) {
      if (i != text.size() - 1) return std::nullopt;
      return std::make_pair(lower(text.substr(0, open)), std::string(text.substr(open + 1, i - open - 1)));
    }
  }
  return std::nullopt;
}

namespace {

// min and max that let a not-a-number through, so that it is refused at the end instead of hidden.
double least(double a, double b) { return std::isnan(a) || std::isnan(b) ? NAN : (a < b ? a : b); }
double greatest(double a, double b) { return std::isnan(a) || std::isnan(b) ? NAN : (a > b ? a : b); }

bool isIdentStart(char c) { return isLetter(c) || c == '%'; }
bool isIdentRest(char c) { return isLetter(c) || c == '-'; }

// Recursive-descent reader of one numeric expression. Depth counts parentheses, calls and signs so that
// hostile input cannot run the stack out.
class Expr {
 public:
  Expr(std::string_view text, const CssContext& context) : text_(text), context_(context) {}

  double readAll(std::string_view original) {
    double value = sum();
    skipSpace();
    if (pos_ < text_.size()) {
      throw CssFormatException("unexpected " + quoted(text_.substr(pos_)) + " in " + quoted(original));
    }
    return value;
  }

 private:
  struct Nest {
    explicit Nest(Expr& expr) : expr_(expr) {
      if (++expr_.depth_ > kMaxNesting) {
        throw CssFormatException("nested too deeply in " + quoted(expr_.text_));
      }
    }
    ~Nest() { --expr_.depth_; }
    Expr& expr_;
  };

  void skipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\t')) ++pos_;
  }

  bool take(char c) {
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  double sum() {
    double value = product();
    for (;;) {
      if (take('+')) {
        value += product();
      } else if (take('-')) {
        value -= product();
      } else {
        return value;
      }
    }
  }

  double product() {
    double value = unary();
    for (;;) {
      if (take('*')) {
        value *= unary();
      } else if (take('/')) {
        value /= unary();
      } else {
        return value;
      }
    }
  }

  double unary() {
    if (take('-')) {
      Nest nest(*this);
      return -unary();
    }
    if (take('+')) {
      Nest nest(*this);
      return unary();
    }
    return primary();
  }

  void expectClose() {
    if (!take(')')) throw CssFormatException("expected " + quoted(")") + " in " + quoted(text_));
  }

  std::string_view ident() {
    std::size_t start = pos_;
    ++pos_;
    while (pos_ < text_.size() && isIdentRest(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  double primary() {
    skipSpace();
    if (pos_ >= text_.size()) throw CssFormatException(quoted(text_) + " ends early");
    char c = text_[pos_];
    if (c == '(') {
      Nest nest(*this);
      ++pos_;
      double value = sum();
      expectClose();
      return value;
    }
    if (isDigit(c) || (c == '.' && pos_ + 1 < text_.size() && isDigit(text_[pos_ + 1]))) return number();
    if (isIdentStart(c)) {
      std::string_view name = ident();
      if (pos_ < text_.size() && text_[pos_] == '(') return call(name);
      throw CssFormatException(quoted(name) + " is not a number in " + quoted(text_));
    }
    throw CssFormatException("unexpected " + quoted(text_.substr(pos_)) + " in " + quoted(text_));
  }

  double number() {
    std::size_t start = pos_;
    while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      std::size_t p = pos_ + 1;
      if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) ++p;
      if (p < text_.size() && isDigit(text_[p])) {
        while (p < text_.size() && isDigit(text_[p])) ++p;
        pos_ = p;
      }
    }
    std::string digits(text_.substr(start, pos_ - start));
    if (digits.back() == '.') digits.pop_back();
    if (digits.front() == '.') digits.insert(digits.begin(), '0');
    double value = 0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc()) {
      // Out of range: strtod gives the infinity or zero that the text stands for.
      value = std::strtod(digits.c_str(), nullptr);
    }
    if (pos_ < text_.size() && isIdentStart(text_[pos_])) value *= unitFactor(ident());
    return value;
  }

  double unitFactor(std::string_view unit) {
    std::string u = lower(unit);
    if (u == "px" || u == "ms" || u == "deg" || u == "%") return 1;
    if (u == "rem") return 16;
    if (u == "em") return context_.em;
    if (u == "ch") return context_.em * 0.5;
    if (u == "vw") return context_.vw / 100;
    if (u == "vh") return context_.vh / 100;
    if (u == "s") return 1000;
    if (u == "turn") return 360;
    throw CssFormatException("unit " + quoted(unit) + " in " + quoted(text_));
  }

  double call(std::string_view name) {
    std::string fn = lower(name);
    if (fn != "calc" && fn != "min" && fn != "max" && fn != "clamp") {
      throw CssFormatException(quoted(std::string(name) + "()") + " is not a number in " + quoted(text_));
    }
    Nest nest(*this);
    ++pos_;  // the "("
    std::vector<double> args;
    for (;;) {
      args.push_back(sum());
      if (!take(',')) break;
    }
    expectClose();
    if (fn == "calc") return args.front();
    if (fn == "min" || fn == "max") {
      double best = args.front();
      for (double v : args) best = fn == "min" ? least(best, v) : greatest(best, v);
      return best;
    }
    if (args.size() != 3) throw CssFormatException("clamp() takes three in " + quoted(text_));
    return greatest(args[0], least(args[1], args[2]));
  }

  std::string_view text_;
  const CssContext& context_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

double evalNumber(std::string_view text, const CssContext& context) {
  if (text.size() > kMaxValueLength) {
    throw CssFormatException("value too long: " + std::to_string(text.size()) + " characters");
  }
  double value = Expr(trim(text), context).readAll(text);
  // A division by zero or an overflowing exponent must not reach layout or painting.
  if (!std::isfinite(value)) throw CssFormatException("not a finite number: " + quoted(text));
  return value;
}

}  // namespace vendrel

// Token sheets and the CSS values in them come from user CSS and shared look files: the sheet reader and
// every value evaluator must either give a value or raise their own format errors, never anything else.
#include <string_view>

#include "vendrel/src/tokens/css_format_exception.h"
#include "vendrel/src/tokens/css_values.h"
#include "vendrel/src/tokens/token_sheet.h"
#include "vendrel/src/tokens/tokens.h"

namespace {

// Runs one evaluation; a format error is an answer, anything else escapes to the fuzzer.
template <typename F>
void tryValue(F evaluate) {
  try {
    evaluate();
  } catch (const vendrel::CssFormatException&) {
  } catch (const vendrel::NumberFormatError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto sheet = std::make_shared<const vendrel::TokenSheet>(vendrel::TokenSheet::parse(text));
  auto tokens = vendrel::Tokens::root(sheet, {{"theme", "dark"}, {"size", "large"}});
  auto inner = tokens->child({{"tone", "quiet"}}, {"card"});
  std::size_t looked = 0;
  for (const auto& rule : sheet->rules()) {
    for (const auto& declaration : *rule.declarations) {
      const std::string& name = declaration.first;
      const std::string& value = declaration.second;
      if (++looked > 64) return 0;
      tryValue([&] { (void)vendrel::evalNumber(value); });
      tryValue([&] { (void)vendrel::evalColor(value); });
      tryValue([&] { (void)vendrel::evalShadows(value); });
      tryValue([&] { (void)vendrel::evalTransition(value); });
      tryValue([&] { (void)vendrel::evalGradient(value); });
      tryValue([&] { (void)inner->raw(name); });
      tryValue([&] { (void)inner->color(name); });
      tryValue([&] { (void)inner->len(name); });
      tryValue([&] { (void)inner->shadow(name); });
      tryValue([&] { (void)inner->gradient(name); });
      tryValue([&] { (void)inner->transition(name); });
    }
  }
  return 0;
}

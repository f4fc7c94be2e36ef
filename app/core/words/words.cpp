#include "app/core/words/words.h"

#include <unistd.h>

#include <stdexcept>
#include <utility>

#include "app/core/state/app_state.h"
#include "app/core/state/run_aside.h"
#include "app/core/words/device_language.h"
#include "app/core/words/languages.h"
#include "base/json.h"
#include "base/log.h"
#include "base/private_file.h"
#include "base/text.h"
#include "engine/ui/element.h"
#include "engine/ui/ui_root.h"

namespace core {
namespace {

engine::ui::UiRoot* boundRoot = nullptr;

std::filesystem::path& assetFolderSetting() {
  static std::filesystem::path folder;
  return folder;
}

std::filesystem::path programFolder() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path() : program.parent_path();
}

std::string readArb(const std::filesystem::path& path) {
  auto bytes = base::readFileBytes(path);
  if (!bytes) throw std::runtime_error(path.filename().string() + " is missing");
  return std::string(bytes->begin(), bytes->end());
}

struct ArbTexts {
  std::string english;
  std::string language;
};

void markAll(engine::ui::Element& element) {
  element.markNeedsBuild();
  element.visitChildren(markAll);
}

}  // namespace

Words& Words::instance() {
  static Words* words = new Words;
  return *words;
}

engine::ui::TextDirection Words::direction() const {
  return rightToLeft_ ? engine::ui::TextDirection::rtl : engine::ui::TextDirection::ltr;
}

std::string Words::say(std::string_view text) const {
  const std::string* translated = table_.find(std::string(text));
  return translated ? *translated : std::string(text);
}

std::string Words::englishOf(std::string_view text) const {
  if (table_.empty()) return std::string(text);
  if (reverseVersion_ != tableVersion_) {
    reverse_.clear();
    // Where two English texts share a translation, the later one in the table wins.
    for (const auto& [english, translated] : table_)
      reverse_.set(translated, english);
    reverseVersion_ = tableVersion_;
  }
  const std::string* english = reverse_.find(std::string(text));
  return english ? *english : std::string(text);
}

std::optional<WordTable> Words::parseArb(std::string_view source) {
  auto json = base::parseOrderedJson(source);
  if (!json || !json->is_object()) return std::nullopt;
  WordTable table;
  for (const auto& [key, value] : json->items()) {
    if (key.starts_with("@") || !value.is_string()) continue;
    table.set(key, value.get<std::string>());
  }
  return table;
}

std::string Words::meant(std::string_view value) {
  if (isLanguage(value)) return std::string(value);
  const std::string device = base::asciiLower(deviceLanguage());
  return isLanguage(device) ? device : "en";
}

base::Task<void> Words::use(std::string code) {
  const std::uint64_t generation = ++generation_;
  requested_ = code;
  WordTable table;
  std::string language = code;
  if (code != "en") {
    std::string error;
    if (!isLanguage(code)) {
      // The file name is made from the code: only the app's own languages may name one.
      error = "not one of the app's languages";
    } else {
      const std::filesystem::path folder = assetFolder() / "assets" / "l10n";
      auto load = [folder, code] {
        return ArbTexts{readArb(folder / "app_en.arb"), readArb(folder / ("app_" + code + ".arb"))};
      };
      try {
        const ArbTexts texts = co_await runAside(std::move(load));
        auto english = parseArb(texts.english);
        auto translated = parseArb(texts.language);
        if (!english) throw std::runtime_error("app_en.arb is not a JSON object");
        if (!translated) throw std::runtime_error("app_" + code + ".arb is not a JSON object");
        for (const auto& [key, text] : *translated) {
          const std::string* englishText = english->find(key);
          if (englishText && !base::trimmed(text).empty()) table.set(*englishText, text);
        }
      } catch (const std::exception& e) {
        error = e.what();
      }
    }
    if (!error.empty()) {
      // Printed as "words: <code> not loaded: <error>" (the domain leads the line).
      base::log::debug("words", code + " not loaded: " + error);
      table.clear();
      language = "en";
    }
  }
  if (generation != generation_) co_return;
  language_ = std::move(language);
  rightToLeft_ = isRightToLeft(language_);
  table_ = std::move(table);
  ++tableVersion_;
  notifyListeners();
  redrawAll();
}

base::Task<void> Words::follow(AppState& state) {
  following_.cancel();
  followed_ = &state;
  following_ = state.listen([this] { changed(); });
  co_await use(meant(state.choice("language", "auto")));
}

void Words::unfollow(const AppState& state) {
  if (followed_ != &state) return;
  following_.cancel();
  followed_ = nullptr;
}

void Words::changed() {
  if (!followed_) return;
  // Compared with the language asked for last, not the one shown: a change back while another language
  // is still loading must win over that load.
  std::string wanted = meant(followed_->choice("language", "auto"));
  if (wanted != requested_) use(std::move(wanted));
}

void Words::redrawAll() {
  if (boundRoot && boundRoot->rootElement()) markAll(*boundRoot->rootElement());
}

void Words::bindRoot(engine::ui::UiRoot* root) {
  boundRoot = root;
}

void Words::setAssetFolder(std::filesystem::path folder) {
  assetFolderSetting() = std::move(folder);
}

std::filesystem::path Words::assetFolder() {
  const auto& folder = assetFolderSetting();
  return folder.empty() ? programFolder() : folder;
}

}  // namespace core

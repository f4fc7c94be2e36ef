#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/state/notifier.h"
#include "base/linked_map.h"
#include "base/task.h"
#include "engine/ui/text.h"

namespace engine::ui {
class UiRoot;
}

namespace core {

class AppState;

using WordTable = base::LinkedMap<std::string, std::string>;

// The interface language and its texts. Texts are written in English in the code and translated at
// display time through the current language's table, which is keyed by the English wording and loaded
// from the installed language files (assets/l10n/app_<code>.arb); English needs no table.
class Words : public Notifier {
 public:
  // The one the app's screens read.
  static Words& instance();
  Words() = default;

  const std::string& language() const { return language_; }
  engine::ui::TextDirection direction() const;
  bool rightToLeft() const { return rightToLeft_; }

  // The translation of an English text, or the text itself.
  std::string say(std::string_view text) const;
  // The English text a translation came from, or the text itself.
  std::string englishOf(std::string_view text) const;

  // Switches to a language: loads its table, tells listeners and redraws the app. A language that cannot
  // be loaded leaves English in use. When requests overlap, the last one asked for wins.
  base::Task<void> use(std::string code);
  // Makes the language follow the "language" setting of a settings store.
  base::Task<void> follow(AppState& state);
  // Stops following that store (another one followed is left as it is); the language in use stays.
  void unfollow(const AppState& state);

  // The message texts of an ARB file, in file order: metadata ("@" keys) and non-text values skipped.
  // Nothing when the text is not one JSON object.
  static std::optional<WordTable> parseArb(std::string_view source);
  // The language a "language" setting means: one of the app's codes, else the device's, else English.
  static std::string meant(std::string_view value);

  // Marks the whole screen tree of the app's window for rebuilding.
  static void redrawAll();
  // The window whose tree redrawAll rebuilds (none until the module entry binds it).
  static void bindRoot(engine::ui::UiRoot* root);

  // The folder that holds "assets/"; by default the running program's folder.
  static void setAssetFolder(std::filesystem::path folder);
  static std::filesystem::path assetFolder();

 private:
  void changed();

  std::string language_ = "en";
  std::string requested_ = "en";
  bool rightToLeft_ = false;
  WordTable table_;
  std::uint64_t tableVersion_ = 0;
  mutable WordTable reverse_;
  mutable std::uint64_t reverseVersion_ = 0;
  std::uint64_t generation_ = 0;
  AppState* followed_ = nullptr;
  Listening following_;
};

}  // namespace core

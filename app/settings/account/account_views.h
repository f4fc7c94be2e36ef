#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/component.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/vendrel_input.h"

namespace settings {

// The vertical space of the design system's spacing step.
engine::ui::Child accountGap(engine::ui::BuildContext& context, int step = 6);

struct AccountFieldOptions {
  bool secret = false;
  std::optional<std::string> autofill;
  std::optional<engine::ui::TextInputPurpose> keyboard;
  std::function<void(const std::string&)> onSubmitted;
};

// A medium field lined up with settings rows.
engine::ui::Child accountField(engine::ui::TextEditingController& controller, const std::string& placeholder,
                               const std::string& label, AccountFieldOptions options = {});

// The problem in the danger colour, or nothing.
engine::ui::Child accountProblem(engine::ui::BuildContext& context, const std::optional<std::string>& text);

// The page of every account screen: the standard page with a back action over a scrolling list that
// looks like a settings pane.
class AccountPage : public engine::ui::StatelessComponent {
 public:
  AccountPage(std::string title, engine::ui::Children children)
      : title(std::move(title)), children(std::move(children)) {}
  std::string title;
  engine::ui::Children children;
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
};

// How many columns of words fit a width: one per 9rem, two to four.
int recoveryGridColumns(double width, double columnLength);

// Recovery words in numbered cells, flowing in word order; an empty word leaves an empty numbered cell.
class RecoveryWordsGrid : public engine::ui::StatelessComponent {
 public:
  explicit RecoveryWordsGrid(std::vector<std::string> words) : words(std::move(words)) {}
  std::vector<std::string> words;
  std::optional<double> width;  // unset: the window's width less the page's margins
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
};

// A tappable word of the check; a used one is dimmed and cannot be tapped.
class WordChip : public engine::ui::StatelessComponent {
 public:
  WordChip(std::string word, std::function<void()> onTap, bool used)
      : word(std::move(word)), onTap(std::move(onTap)), used(used) {}
  std::string word;
  std::function<void()> onTap;
  bool used;
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
};

// An address in readable groups, read out whole.
class AddressBlock : public engine::ui::StatelessComponent {
 public:
  explicit AddressBlock(std::string address) : address(std::move(address)) {}
  std::string address;
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
};

// The wide captioned buttons of the account screens; without an action a button is dimmed.
std::shared_ptr<engine::ui::StatelessComponent> accountButton(const std::string& label,
                                                              const std::string& icon,
                                                              std::function<void()> onTap,
                                                              bool primary = true);

// An 18-point warning icon in the danger colour, kept so by the row's tile (which tints bare icons).
engine::ui::Child dangerRowIcon(engine::ui::BuildContext& context, const std::string& name);

// Asks the user to quit and open the app again, when it could not restart itself.
engine::ui::Child restartPage();

}  // namespace settings

#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/net/account/account_records.h"

namespace settings {

enum class CreateStep { password, words, confirm, working, done };

// The step's name as usage analytics counts it ("password" to "done").
const char* createStepName(CreateStep step);

// What a request to make the account leads to.
enum class CreateOutcome { stay, work, close };

// The steps of making an account: the password, the words, the check that they were written down, the
// wait and the address. The screen keeps the fields' texts here and runs the account's work when told.
class CreateAccountModel {
 public:
  // `seed` gives each shuffle its own ordinary generator; tests pass a fixed one.
  CreateAccountModel(CreateStep start, net::AccountDraft draft, bool wordsLater,
                     std::function<unsigned()> seed = nullptr);

  CreateStep step() const { return step_; }
  const net::AccountDraft& draft() const { return draft_; }
  bool wordsLater() const { return wordsLater_; }
  const std::optional<std::string>& problem() const { return problem_; }
  bool typed() const { return typed_; }
  bool fresh() const { return fresh_; }
  const std::vector<int>& tapped() const { return tapped_; }
  const std::vector<std::string>& shuffled();
  const std::array<int, 3>& asked();
  std::array<std::string, 3> three;  // the typed words, in the order of `asked`

  // The words on the step's section header.
  std::string header() const;
  // Twelve entries, the i-th tapped word while there are more than i taps, empty after.
  std::vector<std::string> tappedWords();
  bool used(int index) const;
  bool confirmed();

  // "Next" on the password step: false with a problem when the passwords will not do.
  bool toWords(const std::string& password, const std::string& again);
  // "I've written them down".
  CreateOutcome written();
  void seeWordsAgain();
  void flipTyped();
  void tap(int index);
  CreateOutcome skipCheck();
  CreateOutcome make(bool checked = true);
  // The account's answer to the work `make` started.
  void created(bool fresh);
  void failed(std::optional<std::string> message);

 private:
  unsigned nextSeed();

  CreateStep step_;
  net::AccountDraft draft_;
  bool wordsLater_;
  std::function<unsigned()> seed_;
  bool typed_ = false;
  std::optional<std::vector<std::string>> shuffled_;
  std::vector<int> tapped_;
  std::optional<std::array<int, 3>> asked_;
  std::optional<std::string> problem_;
  bool fresh_ = false;
};

}  // namespace settings

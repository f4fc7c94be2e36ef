#include "app/settings/account/create_account_model.h"

#include <algorithm>
#include <numeric>
#include <random>

#include "base/text.h"

namespace settings {

const char* createStepName(CreateStep step) {
  switch (step) {
    case CreateStep::password:
      return "password";
    case CreateStep::words:
      return "words";
    case CreateStep::confirm:
      return "confirm";
    case CreateStep::working:
      return "working";
    case CreateStep::done:
      return "done";
  }
  return "";
}

CreateAccountModel::CreateAccountModel(CreateStep start, net::AccountDraft draft, bool wordsLater,
                                       std::function<unsigned()> seed)
    : step_(start), draft_(std::move(draft)), wordsLater_(wordsLater), seed_(std::move(seed)) {}

unsigned CreateAccountModel::nextSeed() {
  if (seed_) return seed_();
  return std::random_device{}();
}

const std::vector<std::string>& CreateAccountModel::shuffled() {
  if (!shuffled_) {
    std::vector<std::string> words = draft_.words;
    std::mt19937 random(nextSeed());
    std::shuffle(words.begin(), words.end(), random);
    shuffled_ = std::move(words);
  }
  return *shuffled_;
}

const std::array<int, 3>& CreateAccountModel::asked() {
  if (!asked_) {
    std::array<int, 12> all;
    std::iota(all.begin(), all.end(), 0);
    std::mt19937 random(nextSeed());
    std::shuffle(all.begin(), all.end(), random);
    std::array<int, 3> first{all[0], all[1], all[2]};
    std::sort(first.begin(), first.end());
    asked_ = first;
  }
  return *asked_;
}

std::string CreateAccountModel::header() const {
  if (problem_) return *problem_;
  if (step_ == CreateStep::password) return "At least 10 characters.";
  if (step_ == CreateStep::confirm && !typed_) return std::to_string(tapped_.size()) + " of 12";
  return "";
}

std::vector<std::string> CreateAccountModel::tappedWords() {
  const auto& words = shuffled();
  std::vector<std::string> out(12);
  for (std::size_t i = 0; i < tapped_.size() && i < out.size(); ++i)
    out[i] = words[static_cast<std::size_t>(tapped_[i])];
  return out;
}

bool CreateAccountModel::used(int index) const {
  return std::find(tapped_.begin(), tapped_.end(), index) != tapped_.end();
}

bool CreateAccountModel::confirmed() {
  const auto& words = draft_.words;
  if (typed_) {
    const auto& positions = asked();
    for (std::size_t i = 0; i < positions.size(); ++i) {
      const auto at = static_cast<std::size_t>(positions[i]);
      if (at >= words.size() || base::asciiLower(base::trimmed(three[i])) != words[at]) return false;
    }
    return true;
  }
  if (tapped_.size() != 12 || words.size() != 12) return false;
  const auto& order = shuffled();
  for (std::size_t i = 0; i < 12; ++i)
    if (order[static_cast<std::size_t>(tapped_[i])] != words[i]) return false;
  return true;
}

bool CreateAccountModel::toWords(const std::string& password, const std::string& again) {
  // Length as stored: a password is not trimmed, so its spaces count.
  if (password.size() < 10) {
    problem_ = "A password is at least 10 characters.";
    return false;
  }
  if (again != password) {
    problem_ = "The two passwords are not the same.";
    return false;
  }
  problem_.reset();
  step_ = CreateStep::words;
  return true;
}

CreateOutcome CreateAccountModel::written() {
  if (wordsLater_) return make();
  step_ = CreateStep::confirm;
  return CreateOutcome::stay;
}

void CreateAccountModel::seeWordsAgain() {
  step_ = CreateStep::words;
}

void CreateAccountModel::flipTyped() {
  typed_ = !typed_;
  problem_.reset();
}

void CreateAccountModel::tap(int index) {
  const auto& order = shuffled();
  if (index < 0 || static_cast<std::size_t>(index) >= order.size() || used(index) || tapped_.size() >= 12)
    return;
  problem_.reset();
  tapped_.push_back(index);
  const std::size_t k = tapped_.size();
  const std::string& word = order[static_cast<std::size_t>(index)];
  if (k <= draft_.words.size() && word == draft_.words[k - 1]) return;
  problem_ = "Word " + std::to_string(k) + " isn't " + word + ". Start again from there.";
  tapped_.pop_back();
}

CreateOutcome CreateAccountModel::skipCheck() {
  if (wordsLater_) return CreateOutcome::close;
  return make(false);
}

CreateOutcome CreateAccountModel::make(bool checked) {
  if (wordsLater_) return CreateOutcome::close;
  if (checked && !confirmed()) {
    problem_ = typed_ ? "Those aren't the words in those places. Look at what you wrote down."
                      : "Tap all twelve in order.";
    return CreateOutcome::stay;
  }
  problem_.reset();
  step_ = CreateStep::working;
  return CreateOutcome::work;
}

void CreateAccountModel::created(bool fresh) {
  fresh_ = fresh;
  step_ = CreateStep::done;
}

void CreateAccountModel::failed(std::optional<std::string> message) {
  step_ = CreateStep::confirm;
  problem_ = message ? *message : "The account could not be made just now. Try again.";
}

}  // namespace settings

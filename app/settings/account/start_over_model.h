#pragma once

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/net/account/account_records.h"
#include "app/net/account/recovery.h"

namespace settings {

enum class StartOverStep { what, lock, words, check, password, working };

// The step's name in usage analytics.
std::string startOverStepName(StartOverStep step);

// The detail of the start-over row while a start over runs or after it.
std::string startOverLine(const net::RecoveryProgress& progress);

// Three word places (0 to 11) to type back, ascending, from an ordinary shuffle: they only check that the
// words were written down, so they need no secret randomness.
std::array<int, 3> askedPlaces(std::minstd_rand& random);

// Every typed word, trimmed and in lower case, is the word at its asked place.
bool wordsChecked(const std::array<int, 3>& asked, const std::array<std::string, 3>& typed,
                  const net::Words& words);

constexpr std::size_t kStartOverPasswordLength = 10;

// The problem with a new password and its repetition, in English with {n} for the least length; the length
// is judged as typed, before the repetition.
std::optional<std::string> startOverPasswordProblem(const std::string& password, const std::string& again);

struct StartOverRow {
  std::string key;
  std::string title;
  bool done = false;
};

// The rows of the progress page, in their order.
std::vector<StartOverRow> startOverRows(const net::RecoveryProgress& progress);

}  // namespace settings

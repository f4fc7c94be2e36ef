#include "app/settings/account/start_over_model.h"

#include <algorithm>
#include <numeric>

namespace settings {

namespace {

std::string ofTotal(int n, const std::optional<int>& total) {
  return std::to_string(n) + " of " + (total ? std::to_string(*total) : std::string("\u2026"));
}

std::string tidied(const std::string& typed) {
  const auto first = typed.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = typed.find_last_not_of(" \t\r\n");
  std::string word = typed.substr(first, last - first + 1);
  std::transform(word.begin(), word.end(), word.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return word;
}

}  // namespace

std::string startOverStepName(StartOverStep step) {
  switch (step) {
    case StartOverStep::what:
      return "what";
    case StartOverStep::lock:
      return "lock";
    case StartOverStep::words:
      return "words";
    case StartOverStep::check:
      return "check";
    case StartOverStep::password:
      return "password";
    case StartOverStep::working:
      return "working";
  }
  return "what";
}

std::string startOverLine(const net::RecoveryProgress& progress) {
  if (progress.done)
    return progress.contested() ? "Ask your friends to check in person which keys are yours."
                                : "Anyone with your old keys can't use your account any more.";
  if (!progress.relay) return "Waiting for the relay server";
  return "Friends told: " + ofTotal(progress.friendsTold, progress.friendsOf);
}

std::array<int, 3> askedPlaces(std::minstd_rand& random) {
  std::array<int, 12> places;
  std::iota(places.begin(), places.end(), 0);
  std::shuffle(places.begin(), places.end(), random);
  std::array<int, 3> asked{places[0], places[1], places[2]};
  std::sort(asked.begin(), asked.end());
  return asked;
}

bool wordsChecked(const std::array<int, 3>& asked, const std::array<std::string, 3>& typed,
                  const net::Words& words) {
  for (std::size_t i = 0; i < asked.size(); ++i) {
    const auto place = static_cast<std::size_t>(asked[i]);
    if (place >= words.size() || tidied(typed[i]) != words[place]) return false;
  }
  return true;
}

std::optional<std::string> startOverPasswordProblem(const std::string& password, const std::string& again) {
  // Characters, not bytes: UTF-8 continuation bytes do not count.
  const auto characters = std::count_if(password.begin(), password.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  });
  if (static_cast<std::size_t>(characters) < kStartOverPasswordLength)
    return "A password is at least {n} characters.";
  if (password != again) return "The two passwords are not the same.";
  return std::nullopt;
}

std::vector<StartOverRow> startOverRows(const net::RecoveryProgress& p) {
  return {
      {"start-over-keys", "New keys made", p.switched},
      {"start-over-relay", "Your relay knows", p.relay.has_value()},
      {"start-over-friends", "Friends told: " + ofTotal(p.friendsTold, p.friendsOf),
       p.friendsOf && p.friendsTold >= *p.friendsOf},
      {"start-over-circles", "Circles: " + ofTotal(p.circlesTold, p.circlesOf),
       p.circlesOf && p.circlesTold >= *p.circlesOf},
      {"start-over-computers", "Paired computers forgotten", p.computersForgotten},
      {"start-over-files", "Files copied: " + ofTotal(p.filesCopied, p.filesOf), p.driveDone},
  };
}

}  // namespace settings

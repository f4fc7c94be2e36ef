#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace core {

// One release as the what's-new sheet shows it.
struct ReleaseNotes {
  std::string version;             // "0.13.46"
  std::string date;                // "2026-12-08"; empty where the release day is not on record
  std::vector<std::string> lines;  // in display order
};

// The version of this build: the newest entry of the release notes.
inline constexpr std::string_view kAppVersion = "0.13.46";

// Every release, newest first.
const std::vector<ReleaseNotes>& releaseNotes();

// The newest entries later than `seen` (and not later than this build), newest first, at most `most`.
std::vector<ReleaseNotes> notesSince(std::string_view seen, int most = 5);

// Whether dotted version a is later than b: numbers compared part by part, missing parts count as 0, a
// part that is not a whole number as -1, and anything after "+" is ignored.
bool laterVersion(std::string_view a, std::string_view b);

}  // namespace core

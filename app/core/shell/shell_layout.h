#pragma once

#include <optional>

namespace core {

// The bands of the main window for one build: navigation rail, list side, content pane and the aside at
// the end. Pure arithmetic over the window size and the shell's facts, so every rule is testable alone.
struct ShellLayoutInput {
  double width = 0, height = 0;
  bool rail = false;                   // the navigation is the rail
  double railWidth = 0;                // the rail's own width (NavRail::width), without the safe inset
  double safeLeft = 0;                 // the window's left safe inset
  bool bevel = false;                  // the retro bevelled chrome
  std::optional<double> listWidth;     // the width the user gave the list
  std::optional<double> membersWidth;  // the width the user gave the circle members aside
  double membersDefault = 272;         // CircleMembersAside::widthOf
  double space6 = 32;                  // spacing step 6
  bool pageShown = false;              // a page stands in the content pane
  bool sideHiddenAsked = false;        // the user hid the list beside a page
  bool members = false;                // a circle members aside is open
  bool asideAsked = false;             // a page asked for an aside and is still the one shown
};

struct ShellLayout {
  bool wide = false, roomy = false;
  double rail = 0;   // R
  double right = 0;  // V: the width right of the rail
  bool sideHidden = false, canToggle = false;
  double side = 0;       // S
  double paneStart = 0;  // P
  double paneArea = 0;   // A
  bool asideVisible = false, asideInline = false;
  double end = 0;        // E
  double paneWidth = 0;  // the pane itself, after an inline end band
};

ShellLayout layOutShell(const ShellLayoutInput& in);

// The list side by default: 40 % of the width, within 320..380.
double sideWidth(double available);
// A width the user chose, kept within 260..max(260, available − 360); none gives the default.
double sideWidthAt(std::optional<double> width, double available);
// The members aside: its default, or the user's width within 200..max(200, available − 361).
double membersWidthAt(double membersDefault, std::optional<double> width, double available);
// An aside asked for by a page: 40 % of the available width within 300..420.
double asideWidthIn(double available);

}  // namespace core

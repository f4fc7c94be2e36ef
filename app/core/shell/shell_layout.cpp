#include "app/core/shell/shell_layout.h"

#include <algorithm>

namespace core {

double sideWidth(double available) {
  return std::clamp(available * 0.4, 320.0, 380.0);
}

double sideWidthAt(std::optional<double> width, double available) {
  if (!width) return sideWidth(available);
  return std::clamp(*width, 260.0, std::max(260.0, available - 360));
}

double membersWidthAt(double membersDefault, std::optional<double> width, double available) {
  if (!width) return membersDefault;
  return std::clamp(*width, 200.0, std::max(200.0, available - 361));
}

double asideWidthIn(double available) {
  return std::clamp(available * 0.4, 300.0, 420.0);
}

ShellLayout layOutShell(const ShellLayoutInput& in) {
  ShellLayout out;
  out.wide = in.width >= 640;
  out.rail = in.rail ? in.railWidth + in.safeLeft : 0;
  out.right = in.width - out.rail;
  out.roomy = out.wide && out.right >= 1000;
  out.sideHidden = out.wide && in.sideHiddenAsked && in.pageShown;
  out.canToggle = out.wide && in.pageShown;
  if (out.sideHidden) {
    out.side = 0;
  } else if (out.wide) {
    out.side = sideWidthAt(in.listWidth, out.right);
  } else {
    out.side = out.right;
  }
  if (!out.wide) {
    out.paneStart = 0;
  } else if (in.bevel || out.sideHidden) {
    out.paneStart = out.rail + out.side;
  } else {
    out.paneStart = out.rail + out.side + 1;
  }
  out.paneArea = in.width - out.paneStart;
  out.asideVisible = !in.members && in.pageShown && in.asideAsked;
  out.asideInline = out.asideVisible && out.wide && out.paneArea >= 600;
  if (in.members) {
    out.end = out.roomy ? membersWidthAt(in.membersDefault, in.membersWidth, out.paneArea)
                        : std::min(in.membersDefault + in.space6, 0.86 * in.width);
  } else if (out.asideVisible) {
    out.end = out.asideInline ? asideWidthIn(out.paneArea) : out.paneArea;
  }
  bool endInline = out.asideInline || (in.members && out.roomy);
  out.paneWidth = out.paneArea - (endInline ? out.end + 1 : 0);
  return out;
}

}  // namespace core

#pragma once

// The chat rail's state without drawing: whether it shows, where its ticks stand, the swell under the
// pointer, the grip that scrubs the history (rolling on by itself near the ends), and the jumps and slides it
// gives the list. Time moves only through `advance`, so the whole rail runs headless in tests.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/doviridaz/ui/rail/rail_list.h"
#include "app/doviridaz/ui/rail/rail_ticks.h"

namespace doviridaz {

class ChatRailModel {
 public:
  explicit ChatRailModel(RailList& list) : list_(&list) {}

  static constexpr int kFewestMarks = 12;
  static constexpr double kLeastScroll = 40;
  static constexpr double kWidth = 38;  // the track and its padding
  static constexpr double kGlideSeconds = 0.32;
  static constexpr double kRunSeconds = 0.24;
  static constexpr double kFarthestSlide = 360;
  static constexpr double kRollEdge = 36;
  static constexpr double kGripSeconds = 0.3;

  // The host's fields. A new spot is another conversation: grip, target and tick offset start again.
  void setMarks(std::vector<RailMark> marks, int leading);
  void setSpot(const std::string& spot);
  void setList(RailList& list);
  const std::vector<RailMark>& marks() const { return marks_; }

  // Whether the rail is worth showing over the list as it is now; a change asks the host to rebuild.
  bool measure();
  bool shows() const { return shows_; }
  // The rail stops showing: everything in hand is let go.
  void drop();

  // At each layout: follows the marks and returns the track height for the available height.
  double layout(double available);
  double height() const { return height_; }
  const std::vector<RailTick>& ticks() const { return ticks_; }
  const std::vector<std::string>& senders() const { return senders_; }
  std::pair<double, double> ends() const;
  std::pair<double, double> view() const;
  // The ticks' offset and the visible range at this paint.
  rail::RailPlace place();
  double lineAt(double y) const;
  int markAt(double y) const;

  // The swell's aim: a y, or none to let it fade.
  void aim(std::optional<double> y, bool touch = false);
  const std::optional<RailSwell>& swell() const { return swell_; }

  void take(bool touch, double y);
  void draw(bool touch, double y);
  void letGo();
  // The mouse let go; `inside` is the pointer's y when it is still over the rail.
  void mouseUp(std::optional<double> inside);
  bool gripped() const { return grip_.has_value(); }
  bool mouseDown() const { return mouseDown_; }
  void setMouseDown(bool down) { mouseDown_ = down; }
  // A finger came down on the rail: it stops a fling, and a tap after that only stops it.
  void fingerDown();
  void tap(double y);
  void wheel(double dy);
  double rollBy() const;
  void goTo(double p);
  std::optional<double> target() const { return target_; }
  // The grip's position in marks, none while not gripped.
  std::optional<double> gripPosition() const;

  // Moves time on by `seconds`: the swell, the glide, the slide, rolling and the mouse grip's wait.
  // True while something still moves.
  void advance(double seconds);
  bool moving() const;

  // A selection click for a finger scrubbing the rail, at most one per 40 ms.
  std::function<void()> click;
  bool reduceMotion = false;

 private:
  struct Grip {
    double offset = 0;
    int index = 0;
    double y = 0;
  };
  void lines();
  void go();
  void goSoon() { goDue_ = true; }
  void rollIfDue();
  void rollOn(double seconds);
  void easeOn(double seconds);
  void startGlide();
  int count() const { return static_cast<int>(marks_.size()); }
  double clampMark(double p) const;

  RailList* list_;
  std::vector<RailMark> marks_;
  int leading_ = 0;
  std::string spot_;
  bool shows_ = false;
  struct Signature {
    std::size_t count = 0;
    std::int64_t newest = 0, oldest = 0;
    bool operator==(const Signature&) const = default;
  };
  std::optional<Signature> signature_;
  std::optional<RailMark> firstMark_;
  std::vector<RailTick> ticks_;
  std::vector<std::string> senders_;
  double offset_ = 0;
  double height_ = 0;
  double glideFrom_ = 0;
  std::optional<double> glide_;  // progress 0..1 while gliding
  std::optional<double> target_;
  bool held_ = false;
  std::optional<double> run_;  // progress 0..1 while sliding
  double runFrom_ = 0;
  bool goDue_ = false;
  std::optional<RailSwell> swell_;
  std::optional<double> aimAt_;
  bool touch_ = false;
  bool easing_ = false;
  std::optional<Grip> grip_;
  double lastY_ = 0;
  bool moved_ = false;
  std::optional<int> lastIndex_;
  double clock_ = 0;
  double lastClick_ = -1;
  std::optional<double> dragOffset_;
  bool mouseDown_ = false;
  bool rolling_ = false;
  bool rollRunning_ = false;
  std::optional<double> rollTimer_;  // seconds left
  bool wasScrolling_ = false;
};

}  // namespace doviridaz

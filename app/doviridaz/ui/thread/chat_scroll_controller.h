#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/ui/animation.h"
#include "engine/ui/scheduler.h"

namespace engine::ui {
class UiRoot;
}

namespace doviridaz {

class ChatRowsElement;

// Where a run goes: the newest end, the oldest end (which moves as older rows load) or a place between.
enum class RunTo { newest, oldest, place };

// The scroll position of one reversed chat list: pixels from the newest end. Layout corrections move it
// silently (a run keeps aiming at its target through them) and are told to listeners once, after the frame.
// Starts at the offset remembered for its list key. Must outlive the list that uses it.
class ChatScrollController {
 public:
  explicit ChatScrollController(std::function<std::string()> spotOf = {});
  ~ChatScrollController();
  ChatScrollController(const ChatScrollController&) = delete;
  ChatScrollController& operator=(const ChatScrollController&) = delete;

  // The remembered offset of the list key at this moment, else 0.
  double initialOffset() const;
  bool hasPixels() const { return started_; }
  double pixels() const { return pixels_; }
  double minExtent() const { return 0; }
  // Known once the list has been laid out.
  std::optional<double> maxExtent() const { return max_; }
  double viewport() const { return viewport_; }
  // The list's width at its last layout (0 before it).
  double crossExtent() const { return cross_; }

  // Moves by code: clamped into the extents when they are known.
  void jumpTo(double v);
  // Sets the pixels without telling anyone (a list switched to another key).
  void setPixelsQuietly(double v);
  // Moves by the user: a drag or a wheel turn, clamped.
  void scrollBy(double delta, bool drag);
  void animateTo(double to, engine::ui::Micros duration, engine::ui::Curve curve,
                 std::function<void()> done = {});
  bool running() const { return run_ != nullptr; }
  std::optional<RunTo> runKind() const;
  void stop();
  // The layout moved the content by c: pixels follow without a notification now.
  void correctBy(double c);

  int addListener(std::function<void()> fn);
  void removeListener(int id);
  // Told when a movement starts that the layout did not make (true for a drag).
  int addMoveListener(std::function<void(bool drag)> fn);
  void removeMoveListener(int id);

  // The rows of the list that uses this controller, or none.
  ChatRowsElement* rows() const { return rows_; }
  // Where the pointer rests over the list (list coordinates), kept still while rows change above it.
  std::optional<double> pointerY;

 private:
  friend class ChatRowsElement;
  struct Run;
  void attach(ChatRowsElement* rows, engine::ui::UiRoot* root);
  void detach(ChatRowsElement* rows);
  void setExtents(double max, double viewport, double cross);
  void setPixels(double v);
  void notify();
  void moved(bool drag);
  void endRun(bool completed);
  double clampToExtents(double v) const;

  std::function<std::string()> spotOf_;
  double pixels_ = 0;
  bool started_ = false;
  std::optional<double> max_;
  double viewport_ = 0;
  double cross_ = 0;
  double owed_ = 0;
  bool queued_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  ChatRowsElement* rows_ = nullptr;
  engine::ui::UiRoot* root_ = nullptr;
  std::unique_ptr<Run> run_;
  std::map<int, std::function<void()>> listeners_;
  std::map<int, std::function<void(bool)>> moveListeners_;
  int next_ = 1;
};

}  // namespace doviridaz

#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/ui/component.h"
#include "engine/ui/events.h"
#include "engine/ui/host.h"
#include "engine/ui/media.h"
#include "engine/ui/scheduler.h"

typedef struct _cairo cairo_t;

namespace engine::ui {

class Canvas;
class Element;
class FocusManager;
class GestureArena;
class PointerRouter;
class MouseTracker;
class SemanticsOwner;
class HitTestResult;
class DropTargets;

enum class FramePhase { idle, ticking, build, layout, paint, postFrame };

// One window's component tree and everything around it: the frame pipeline (build, layout, paint, then
// post-frame callbacks), input dispatch, focus, hover, media data and lifecycle. The host it is given is
// the only thing a real window and the headless harness do differently.
class UiRoot {
 public:
  UiRoot(Host& host, Clock& clock);
  ~UiRoot();
  UiRoot(const UiRoot&) = delete;
  UiRoot& operator=(const UiRoot&) = delete;

  void setApp(Child app);
  Host& host() const { return host_; }
  Scheduler& scheduler() { return scheduler_; }
  FocusManager& focus() { return *focus_; }
  GestureArena& arena() { return *arena_; }
  PointerRouter& router() { return *router_; }
  MouseTracker& mouse() { return *mouse_; }
  SemanticsOwner& semantics() { return *semantics_; }
  DropTargets& drops() { return *drops_; }
  Element* rootElement() const { return root_.get(); }

  // Media data and lifecycle. Changing media rebuilds only the components that read it.
  const MediaData& media() const { return media_; }
  void setMedia(const MediaData& media);
  AppLifecycle lifecycle() const { return lifecycle_; }
  void setLifecycle(AppLifecycle state);
  int addLifecycleListener(std::function<void(AppLifecycle)> fn);
  void removeLifecycleListener(int id);

  // Frames.
  void scheduleFrame();
  FramePhase phase() const { return phase_; }
  bool inFrame() const { return phase_ == FramePhase::build || phase_ == FramePhase::layout || phase_ == FramePhase::paint; }
  // Builds, lays out and paints one frame into cr, which is in device pixels at media().devicePixelRatio.
  void drawFrame(cairo_t* cr);
  // Builds and lays out without painting (hit tests need an up-to-date layout).
  void flushLayout();
  void addPostFrameCallback(std::function<void()> fn);
  // Runs fn now, or right after the frame when a frame is being built, laid out or painted.
  void runOutsideFrame(std::function<void()> fn);
  int frameCount() const { return frames_; }
  // Text metrics changed (installed fonts): everything is laid out again.
  void relayoutAll();

  // Input.
  void dispatchPointer(PointerEvent e);
  bool dispatchKey(std::uint32_t key, bool down, int modifiers, const std::string& text = {});
  // The desktop's back action: back listeners, newest first, then the root navigator.
  bool backAction();
  int addBackListener(std::function<bool()> fn);
  void removeBackListener(int id);
  bool hitTest(HitTestResult& result, Offset position);
  bool keyboardHighlight() const { return keyboardHighlight_; }

  // Elements call these.
  void markDirty(Element* e);
  void forgetElement(Element* e);
  void deactivated(std::unique_ptr<Element> e);
  std::unique_ptr<Element> reclaim(Element* e);
  int buildCount() const { return builds_; }
  void countBuild() { ++builds_; }

 private:
  void buildDirty();
  void finalizeInactive();
  Child makeRoot();

  Host& host_;
  Scheduler scheduler_;
  MediaData media_;
  AppLifecycle lifecycle_ = AppLifecycle::resumed;
  std::map<int, std::function<void(AppLifecycle)>> lifecycleListeners_;
  std::map<int, std::function<bool()>> backListeners_;
  int nextListener_ = 1;
  std::unique_ptr<FocusManager> focus_;
  std::unique_ptr<GestureArena> arena_;
  std::unique_ptr<PointerRouter> router_;
  std::unique_ptr<MouseTracker> mouse_;
  std::unique_ptr<SemanticsOwner> semantics_;
  std::unique_ptr<DropTargets> drops_;
  Child app_;
  std::shared_ptr<class OverlayEntry> appEntry_;
  Child inner_;
  bool rootChanged_ = true;
  int fontListener_ = 0;
  std::unique_ptr<Element> root_;
  std::vector<Element*> dirty_;
  std::vector<std::unique_ptr<Element>> inactive_;
  std::vector<std::function<void()>> postFrame_;
  std::map<int, std::vector<Element*>> pointerPaths_;
  std::map<int, std::vector<std::pair<Element*, Matrix>>> pointerTargets_;
  std::set<std::uint32_t> pressedKeys_;
  FramePhase phase_ = FramePhase::idle;
  int frames_ = 0;
  int builds_ = 0;
  bool keyboardHighlight_ = false;
  friend class Element;
};

}  // namespace engine::ui

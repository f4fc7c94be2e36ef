#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/doviridaz/ui/thread/chat_scroll_controller.h"
#include "app/doviridaz/ui/thread/row_heights.h"
#include "engine/ui/component.h"
#include "engine/ui/element.h"

namespace doviridaz {

// A place the layout keeps: the point `within` (0 start, 1 end) of row `row` at `align` of the viewport
// (0 its newest edge), plus `shift` pixels.
struct ChatAnchor {
  int row = 0;
  double within = 0;
  double align = 0.5;
  double shift = 0;
};

// The fractional rows at the newest and the oldest edge of the viewport.
struct RowSpan {
  double lo = 0;
  double hi = 0;
  bool operator==(const RowSpan&) const = default;
};

// A reversed list of chat rows: row 0 is the newest, drawn at the bottom; only rows near the viewport are
// built. Row offsets come from the heights table, so the list opens at any offset without laying out what
// lies before it; the view is corrected so that rows on screen stay put when estimates turn into
// measurements, when rows arrive at the newest end while the user reads older ones, and when a row below the
// view changes height.
class ChatRows : public engine::ui::Component {
 public:
  ChatRows(ChatScrollController& controller, std::shared_ptr<RowHeights> kept, int count,
           std::function<engine::ui::Child(int)> builder)
      : controller(&controller), kept(std::move(kept)), count(count), builder(std::move(builder)) {}
  std::unique_ptr<engine::ui::Element> createElement() const override;

  ChatScrollController* controller;
  std::shared_ptr<RowHeights> kept;
  int count;
  std::function<engine::ui::Child(int)> builder;
  // The identity of row i; lets the list tell rows that arrived at the newest end.
  std::function<std::string(int)> rowKey;
  double before = 0;  // space below the newest row
  double after = 0;   // space above the oldest row
  double cacheExtent = 250;
};

class ChatRowsElement : public engine::ui::Element {
 public:
  using Element::Element;
  ~ChatRowsElement() override;
  void visitChildren(const std::function<void(engine::ui::Element&)>& fn) override;
  void mount(engine::ui::Element* parent, engine::ui::UiRoot* root) override;
  void update(engine::ui::Child component) override;
  void unmount() override;
  std::unique_ptr<engine::ui::Element> takeChild(engine::ui::Element* child) override;
  void paint(engine::ui::Canvas& canvas, engine::ui::Offset origin) override;
  bool hitTest(engine::ui::HitTestResult& result, engine::ui::Offset local) override;
  bool handleScroll(const engine::ui::PointerEvent& e) override;
  bool showsChild(const engine::ui::Element& child) const override;

  // The offset (without the space before the rows) that puts the anchor's point where it asks, clamped to
  // what the list can show.
  double placeOf(int row, double within, double align = 0.5, double shift = 0) const;
  double placeOf(const ChatAnchor& a) const { return placeOf(a.row, a.within, a.align, a.shift); }
  // Pins a row at the middle of the view (plus shift) until someone else moves the view.
  void hold(int row, double shift = 0, double within = 0);
  bool strayed() const;
  void release();
  const std::optional<ChatAnchor>& anchor() const { return anchor_; }
  bool autoAnchor() const { return autoAnchor_; }
  double settled() const { return settled_; }
  const std::optional<RowSpan>& span() const { return span_; }
  int firstLaid() const { return firstLaid_; }
  int lastLaid() const { return lastLaid_; }
  // Told when the span or the laid rows change.
  int addToldListener(std::function<void()> fn);
  void removeToldListener(int id);
  const RowHeights& kept() const { return *table_; }
  int builtCount() const { return static_cast<int>(rows_.size()); }
  // Where a laid-out row is drawn, in list coordinates.
  std::optional<engine::ui::Rect> rowRect(int row) const;
  engine::ui::Element* rowElement(int row) const;
  void controllerGone() { controller_ = nullptr; }

 protected:
  engine::ui::Size performLayout(const engine::ui::Constraints& c) override;

 private:
  struct Laid {
    std::unique_ptr<engine::ui::Element> element;
    double offset = 0;
    int generation = -1;
  };
  const ChatRows& rows() const { return static_cast<const ChatRows&>(*component_); }
  void takeTable(std::shared_ptr<RowHeights> table);
  void attachController();
  void dropAll();
  int arrived(int count, double x);
  void layAround(double x, int count, double width);
  double layRow(int i, double width);
  void look(double x);
  void chooseKeeper(double x);
  double maxScroll() const;

  std::map<int, Laid> rows_;
  std::shared_ptr<RowHeights> table_;
  ChatScrollController* controller_ = nullptr;
  std::optional<ChatAnchor> anchor_;
  bool autoAnchor_ = false;
  double expected_ = 0;
  double settled_ = 0;
  int corrections_ = 0;
  std::optional<RowSpan> span_;
  int firstLaid_ = -1, lastLaid_ = -1;
  bool dropAll_ = false;
  bool laid_ = false;
  double preceding_ = 0, viewport_ = 0;
  int generation_ = 0;
  // The row kept still when no anchor is set, and its offset at the last settled pass.
  int keeper_ = -1;
  double keeperAt_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::map<int, std::function<void()>> told_;
  int nextTold_ = 1;
};

}  // namespace doviridaz

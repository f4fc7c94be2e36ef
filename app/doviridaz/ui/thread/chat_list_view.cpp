#include "app/doviridaz/ui/thread/chat_list_view.h"

#include "app/doviridaz/ui/thread/chat_rows.h"
#include "app/doviridaz/ui/thread/chat_selection.h"
#include "engine/ui/focus.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/recognizers.h"
#include "engine/ui/semantics.h"

namespace doviridaz {

namespace ui = engine::ui;

namespace {

class ChatListViewState : public ui::State<ChatListView> {
 public:
  void initState() override { table_ = RowHeights::named(component().listKey); }
  void didUpdateComponent(const ChatListView& old) override {
    if (old.listKey != component().listKey) table_ = RowHeights::named(component().listKey);
  }
  ui::Child build(ui::BuildContext&) override {
    const ChatListView& v = component();
    ChatScrollController* c = v.controller;
    auto rows = std::make_shared<ChatRows>(*c, table_, v.count, v.builder);
    rows->rowKey = v.rowKey;
    rows->before = v.padding.bottom;
    rows->after = v.padding.top;
    rows->pinTop = v.pinTop;
    ui::SemanticsProperties list;
    list.role = ui::SemanticsRole::list;
    list.label = v.label;
    auto described = std::make_shared<ui::Semantics>(list, rows);
    auto focus = std::make_shared<ui::Focus>(described);
    focus->onKey = [c](ui::FocusNode&, const ui::KeyEvent& e) {
      if (e.type != ui::KeyType::down) return ui::KeyResult::ignored;
      double page = std::max(c->viewport() * 0.8, 40.0);
      switch (e.key) {
        case ui::keys::pageUp:
          c->scrollBy(page, false);
          return ui::KeyResult::handled;
        case ui::keys::pageDown:
          c->scrollBy(-page, false);
          return ui::KeyResult::handled;
        case ui::keys::home:
          c->jumpTo(c->maxExtent().value_or(c->pixels()));
          return ui::KeyResult::handled;
        case ui::keys::end:
          c->jumpTo(0);
          return ui::KeyResult::handled;
        default:
          return ui::KeyResult::ignored;
      }
    };
    ui::GestureCallbacks g;
    g.dragAxis = ui::DragAxis::vertical;
    g.onDragUpdate = [c](const ui::DragUpdate& u) { c->scrollBy(u.delta.y, true); };
    auto drag = std::make_shared<ui::GestureDetector>(g, focus);
    auto hover = std::make_shared<ui::MouseRegion>(drag);
    hover->opaque = false;
    hover->onHover = [c](const ui::PointerEvent& e) { c->pointerY = e.localPosition.y; };
    hover->onEnter = hover->onHover;
    hover->onExit = [c](const ui::PointerEvent&) { c->pointerY.reset(); };
    auto selection = std::make_shared<ChatSelection>(hover);
    selection->desktop = v.desktop;
    selection->sms = v.sms;
    return selection;
  }

 private:
  std::shared_ptr<RowHeights> table_;
};

}  // namespace

std::unique_ptr<ui::StateBase> ChatListView::createState() const {
  return std::make_unique<ChatListViewState>();
}

}  // namespace doviridaz

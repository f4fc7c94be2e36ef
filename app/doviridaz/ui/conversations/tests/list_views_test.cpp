// The two scrolling views the list and the chat screens build on: the chat list keeps its insets at the
// right ends of a reversed list.

#include <gtest/gtest.h>

#include "app/doviridaz/ui/thread/chat_list_view.h"
#include "app/doviridaz/ui/thread/chat_rows.h"
#include "app/doviridaz/ui/thread/row_heights.h"
#include "app/doviridaz/ui/thread/scroll_memory.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;

TEST(ChatListViewInsets, TheTopInsetIsTheSpaceAfterTheOldestRow) {
  ChatScrollController controller{[] { return std::string("insets"); }};
  {
    ui::Harness h({300, 400});
    auto list = std::make_shared<ChatListView>(
        controller, "insets", 30,
        [](int i) -> ui::Child {
          return ui::keyed(ui::Key("row-" + std::to_string(i)),
                           std::make_shared<ui::SizedBox>(std::nullopt, 50.0));
        },
        [](int i) { return "m:" + std::to_string(i); });
    list->padding = ui::EdgeInsets{0, 40, 0, 8};
    h.pump(list);
    h.settle();
    // At the newest end the newest row stands 8 pixels above the bottom.
    EXPECT_DOUBLE_EQ(h.byKey(ui::Key("row-0")).rect().bottom(), 392);
    controller.jumpTo(*controller.maxExtent());
    h.settle();
    // At the oldest end the oldest row stands 40 pixels below the top.
    EXPECT_DOUBLE_EQ(h.byKey(ui::Key("row-29")).rect().top, 40);
  }
  ScrollMemory::forgetAll("");
  RowHeights::forgetAll("");
}

}  // namespace
}  // namespace doviridaz

# The chat rows of the thread screen and the pieces other chat screens share with it.
set(THREAD_ROWS_SOURCES
  thread/chat_list_view.cpp
  thread/chat_rows.cpp
  thread/chat_selection.cpp
  thread/chat_text.cpp
  thread/chat_scroll_controller.cpp
  thread/jump_to_latest.cpp
  thread/blend_links.cpp
  thread/bubble_parts.cpp
  thread/flat_quote.cpp
  thread/picture_decode.cpp
  thread/picture_overlay.cpp
  thread/linked_text.cpp
  thread/message_bubble.cpp
  thread/message_hover_bar.cpp
  thread/span_text.cpp
  thread/text_attachment.cpp
  thread/thread_aside.cpp
  thread/row_heights.cpp
  thread/scroll_memory.cpp)
set(THREAD_ROWS_TESTS
  thread/tests/chat_rows_test.cpp
  thread/tests/flat_quote_test.cpp
  thread/tests/chat_selection_test.cpp
  thread/tests/jump_to_latest_test.cpp
  thread/tests/linked_text_test.cpp
  thread/tests/message_bubble_test.cpp
  thread/tests/message_hover_bar_test.cpp
  thread/tests/picture_overlay_test.cpp
  thread/tests/text_attachment_test.cpp
  thread/tests/thread_aside_test.cpp
  thread/tests/row_heights_test.cpp)

# Pictures in bubbles are decoded by gdk-pixbuf (without GDK itself, so off the main thread).
pkg_check_modules(THREAD_PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
cmake_language(DEFER CALL target_link_libraries zk_doviridaz_ui PRIVATE PkgConfig::THREAD_PIXBUF)

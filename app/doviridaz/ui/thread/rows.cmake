# The chat rows of the thread screen and the pieces other chat screens share with it.
set(THREAD_ROWS_SOURCES
  thread/chat_list_view.cpp
  thread/chat_rows.cpp
  thread/chat_scroll_controller.cpp
  thread/row_heights.cpp
  thread/scroll_memory.cpp)
set(THREAD_ROWS_TESTS
  thread/tests/chat_rows_test.cpp
  thread/tests/row_heights_test.cpp)

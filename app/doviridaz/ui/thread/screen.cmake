# The thread screen: its state, lines, composer, menus and the page itself.
set(THREAD_SCREEN_SOURCES
  thread/thread_lines.cpp
  thread/thread_model.cpp
  thread/thread_screen.cpp
  thread/message_popover.cpp
  thread/composer_menu.cpp
  thread/translated_card.cpp
  composer/composer_box.cpp
  composer/app_composer_state.cpp)
set(THREAD_SCREEN_TESTS
  thread/tests/thread_lines_test.cpp
  thread/tests/thread_model_test.cpp
  thread/tests/thread_screen_test.cpp
  thread/tests/thread_shell_test.cpp
  thread/tests/message_popover_test.cpp
  thread/tests/composer_menu_test.cpp
  thread/tests/translated_card_test.cpp)

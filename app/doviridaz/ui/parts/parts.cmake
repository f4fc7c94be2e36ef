# The drawn parts of the message features: faces with presence, typing dots, reaction chips and picks.
set(MESSAGE_PARTS_SOURCES
  parts/avatar.cpp
  parts/presence_dot_view.cpp
  parts/reaction_chips.cpp
  parts/reaction_pick_row.cpp
  parts/reaction_who_hover.cpp
  parts/token_text.cpp
  parts/typing_dots_view.cpp
)
set(MESSAGE_PARTS_TESTS
  parts/tests/avatar_test.cpp
  parts/tests/reaction_parts_test.cpp
  parts/tests/typing_dots_test.cpp
)

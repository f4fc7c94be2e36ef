# The desktop's cold start against a plain GTK 3 window, driven over AT-SPI like the window tests.
if(TARGET zelko_desktop)
  pkg_check_modules(BENCH_ATSPI IMPORTED_TARGET atspi-2)
  pkg_check_modules(BENCH_GTK3 IMPORTED_TARGET gtk+-3.0)
  if(BENCH_ATSPI_FOUND AND BENCH_GTK3_FOUND)
    add_executable(plain_gtk_window plain_gtk_window.c)
    set_target_properties(plain_gtk_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_link_libraries(plain_gtk_window PRIVATE PkgConfig::BENCH_GTK3)
    zk_bench(desk_start SOURCES desk_start_bench.cpp DEPS PkgConfig::BENCH_ATSPI PkgConfig::BENCH_GTK3)
    target_compile_definitions(desk_start_bench PRIVATE ZELKO_DESKTOP_PROGRAM="$<TARGET_FILE:zelko_desktop>"
      PLAIN_GTK_WINDOW="$<TARGET_FILE:plain_gtk_window>")
    add_dependencies(desk_start_bench zelko_desktop zelko_app plain_gtk_window)
  endif()
endif()

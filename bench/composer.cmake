if(TARGET zk_doviridaz_ui)
  zk_bench(composer SOURCES composer_bench.cpp DEPS zk_doviridaz_ui)
  target_compile_definitions(composer_bench PRIVATE ZELKO_BINARY_DIR="${CMAKE_BINARY_DIR}")
endif()

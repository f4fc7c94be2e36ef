if(TARGET zk_ui)
  zk_bench(ui SOURCES ui_bench.cpp DEPS zk_ui)
endif()

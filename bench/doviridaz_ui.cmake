if(TARGET zk_doviridaz_ui)
  zk_bench(doviridaz_ui SOURCES doviridaz_ui_bench.cpp DEPS zk_doviridaz_ui)
endif()

if(TARGET zk_doviridaz_ui)
  zk_bench(composer SOURCES composer_bench.cpp DEPS zk_doviridaz_ui)
endif()

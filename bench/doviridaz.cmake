if(TARGET zk_doviridaz)
  zk_bench(doviridaz_markup SOURCES doviridaz_markup_bench.cpp DEPS zk_doviridaz)
endif()

if(TARGET zk_core)
  zk_bench(core_feed SOURCES core_feed_bench.cpp DEPS zk_core)
endif()

if(TARGET zk_relay)
  zk_bench(relay_moves SOURCES relay_moves_bench.cpp DEPS zk_relay)
endif()

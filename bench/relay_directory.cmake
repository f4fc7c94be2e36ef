if(TARGET zk_relay)
  zk_bench(relay_directory SOURCES relay_directory_bench.cpp DEPS zk_relay)
endif()

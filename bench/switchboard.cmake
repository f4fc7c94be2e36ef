if(TARGET zk_net)
  zk_bench(switchboard SOURCES switchboard_bench.cpp DEPS zk_net)
  target_sources(switchboard_bench PRIVATE ${CMAKE_SOURCE_DIR}/app/net/switchboard/tests/memory_carrier.cpp)
endif()

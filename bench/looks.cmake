if(TARGET zk_looks)
  zk_bench(looks_effects SOURCES looks_effects_bench.cpp DEPS zk_looks)
endif()

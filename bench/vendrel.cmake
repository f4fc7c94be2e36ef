if(TARGET zk_vendrel)
  zk_bench(vendrel_tokens SOURCES vendrel_tokens_bench.cpp DEPS zk_vendrel)
endif()

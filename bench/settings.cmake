if(TARGET zk_settings)
  zk_bench(settings_search SOURCES settings_search_bench.cpp DEPS zk_settings)
endif()

if(TARGET zk_settings)
  zk_bench(app_services SOURCES app_services_bench.cpp DEPS zk_settings)
endif()

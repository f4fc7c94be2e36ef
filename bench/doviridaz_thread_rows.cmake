if(TARGET zk_doviridaz_ui)
  zk_bench(doviridaz_thread_rows SOURCES doviridaz_thread_rows_bench.cpp DEPS zk_doviridaz_ui)
endif()

# The kit's components: building, laying out and painting the component gallery.
if(TARGET zk_vendrel AND TARGET zk_ui)
  zk_bench(vendrel_components SOURCES vendrel_components_bench.cpp DEPS zk_vendrel zk_ui zk_corvel_icons)
endif()

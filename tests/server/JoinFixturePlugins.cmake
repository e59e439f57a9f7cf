# The plugin module the join tests copy into a fresh "Plugins/".
set(QW_JOIN_PLUGIN_DIR "${CMAKE_BINARY_DIR}/join-plugins")
qw_add_plugin(joinrules
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fixtures/joinrules.cpp"
  OUTPUT_DIRECTORY "${QW_JOIN_PLUGIN_DIR}")
add_dependencies(quenwick_tests qw_plugin_joinrules)
target_compile_definitions(quenwick_tests PRIVATE QW_JOIN_PLUGIN_DIR="${QW_JOIN_PLUGIN_DIR}")

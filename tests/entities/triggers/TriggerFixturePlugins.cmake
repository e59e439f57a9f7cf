# The plugin module the trigger tests copy into a fresh "Plugins/".
set(QW_TRIGGER_PLUGIN_DIR "${CMAKE_BINARY_DIR}/trigger-plugins")
qw_add_plugin(triggerrules
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fixtures/triggerrules.cpp"
  OUTPUT_DIRECTORY "${QW_TRIGGER_PLUGIN_DIR}")
add_dependencies(quenwick_tests qw_plugin_triggerrules)
target_compile_definitions(quenwick_tests PRIVATE QW_TRIGGER_PLUGIN_DIR="${QW_TRIGGER_PLUGIN_DIR}")

# The plugin module the mission and vote tests copy into "Plugins/".
set(QW_GAMEPLAY_PLUGIN_DIR "${CMAKE_BINARY_DIR}/gameplay-plugins")
qw_add_plugin(missionrules
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fixtures/missionrules.cpp"
  OUTPUT_DIRECTORY "${QW_GAMEPLAY_PLUGIN_DIR}")
add_dependencies(quenwick_tests qw_plugin_missionrules)
target_compile_definitions(quenwick_tests PRIVATE QW_GAMEPLAY_PLUGIN_DIR="${QW_GAMEPLAY_PLUGIN_DIR}")

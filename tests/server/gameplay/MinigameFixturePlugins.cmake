# The plugin module the minigame tests copy into "Plugins/".
set(QW_MINIGAME_PLUGIN_DIR "${CMAKE_BINARY_DIR}/minigame-plugins")
qw_add_plugin(minigamerules
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fixtures/minigamerules.cpp"
  OUTPUT_DIRECTORY "${QW_MINIGAME_PLUGIN_DIR}")
add_dependencies(quenwick_tests qw_plugin_minigamerules)
target_compile_definitions(quenwick_tests PRIVATE
  QW_MINIGAME_PLUGIN_DIR="${QW_MINIGAME_PLUGIN_DIR}")

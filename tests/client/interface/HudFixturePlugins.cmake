# The vote rights the heads-up display's window test copies into "Plugins/".
set(QW_HUD_PLUGIN_DIR "${CMAKE_BINARY_DIR}/hud-plugins")
qw_add_plugin(hudrules
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fixtures/hudrules.cpp"
  OUTPUT_DIRECTORY "${QW_HUD_PLUGIN_DIR}")
add_dependencies(quenwick_tests qw_plugin_hudrules)
target_compile_definitions(quenwick_tests PRIVATE QW_HUD_PLUGIN_DIR="${QW_HUD_PLUGIN_DIR}")

# The plugin module the server player's join tests copy into "Plugins/".
set(QW_PLAYER_PLUGIN_DIR "${CMAKE_BINARY_DIR}/player-plugins")
qw_add_plugin(playerrules
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fixtures/playerrules.cpp"
  OUTPUT_DIRECTORY "${QW_PLAYER_PLUGIN_DIR}")
add_dependencies(quenwick_tests qw_plugin_playerrules)
target_compile_definitions(quenwick_tests PRIVATE QW_PLAYER_PLUGIN_DIR="${QW_PLAYER_PLUGIN_DIR}")
qw_add_plugin(adminrules
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fixtures/adminrules.cpp"
  OUTPUT_DIRECTORY "${QW_PLAYER_PLUGIN_DIR}")
add_dependencies(quenwick_tests qw_plugin_adminrules)
# Crime, jail and named-action rules for the crime tests.
qw_add_plugin(crimerules
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fixtures/crimerules.cpp"
  OUTPUT_DIRECTORY "${QW_PLAYER_PLUGIN_DIR}")
add_dependencies(quenwick_tests qw_plugin_crimerules)
# Walkers and drivers for the default map's random spawns.
qw_add_plugin(npcrules
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fixtures/npcrules.cpp"
  OUTPUT_DIRECTORY "${QW_PLAYER_PLUGIN_DIR}")
add_dependencies(quenwick_tests qw_plugin_npcrules)

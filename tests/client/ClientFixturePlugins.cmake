# Rules the client's two-player tests run beside the player rules.
set(QW_CLIENT_PLUGIN_DIR "${CMAKE_BINARY_DIR}/client-plugins")
qw_add_plugin(seatrules
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fixtures/seatrules.cpp"
  OUTPUT_DIRECTORY "${QW_CLIENT_PLUGIN_DIR}")
add_dependencies(quenwick_tests qw_plugin_seatrules)
target_compile_definitions(quenwick_tests PRIVATE QW_CLIENT_PLUGIN_DIR="${QW_CLIENT_PLUGIN_DIR}")

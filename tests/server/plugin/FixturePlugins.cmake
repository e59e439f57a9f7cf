# Tiny plugin modules for the plugin host's tests, built like any plugin.
# Each test copies the ones it needs into a fresh temporary "Plugins/".
set(QW_FIXTURE_PLUGIN_DIR "${CMAKE_BINARY_DIR}/fixture-plugins")
foreach(name alpha beta gamma broken stale)
  qw_add_plugin(fixture_${name}
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/fixtures/${name}.cpp"
    OUTPUT_DIRECTORY "${QW_FIXTURE_PLUGIN_DIR}")
  add_dependencies(quenwick_tests qw_plugin_fixture_${name})
endforeach()
target_compile_definitions(quenwick_tests PRIVATE QW_FIXTURE_PLUGIN_DIR="${QW_FIXTURE_PLUGIN_DIR}")

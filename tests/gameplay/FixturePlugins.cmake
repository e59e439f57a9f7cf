# Tiny plugin modules for the plugin host's tests. They build against the
# plugin headers only and resolve the program's symbols when loaded; each
# test copies the ones it needs into a fresh temporary "Plugins/" folder.
set(QW_FIXTURE_PLUGIN_DIR "${CMAKE_BINARY_DIR}/fixture-plugins")
set(QW_FIXTURE_PLUGINS alpha beta gamma broken stale)
foreach(name ${QW_FIXTURE_PLUGINS})
  set(target qw_fixture_plugin_${name})
  add_library(${target} MODULE "${CMAKE_CURRENT_LIST_DIR}/fixtures/${name}.cpp")
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE nlohmann_json::nlohmann_json spdlog::spdlog)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME "${name}"
    LIBRARY_OUTPUT_DIRECTORY "${QW_FIXTURE_PLUGIN_DIR}")
  add_dependencies(quenwick_tests ${target})
endforeach()
target_compile_definitions(quenwick_tests PRIVATE QW_FIXTURE_PLUGIN_DIR="${QW_FIXTURE_PLUGIN_DIR}")

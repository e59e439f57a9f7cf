# qw_add_plugin(<name> SOURCES <files...> [OUTPUT_DIRECTORY <dir>])
#
# Builds one plugin module, "<name>.so", as target qw_plugin_<name>. A
# plugin builds against the headers of the source tree only: it never links
# the game or engine libraries, whose symbols it resolves from the program
# when the server loads it. It goes to the runtime folder's "Plugins/"
# unless OUTPUT_DIRECTORY says otherwise.
function(qw_add_plugin name)
  cmake_parse_arguments(PLUGIN "" "OUTPUT_DIRECTORY" "SOURCES" ${ARGN})
  if(NOT PLUGIN_OUTPUT_DIRECTORY)
    set(PLUGIN_OUTPUT_DIRECTORY "${QW_RUNTIME_DIR}/Plugins")
  endif()
  set(target qw_plugin_${name})
  add_library(${target} MODULE ${PLUGIN_SOURCES})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE nlohmann_json::nlohmann_json spdlog::spdlog)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME "${name}"
    LIBRARY_OUTPUT_DIRECTORY "${PLUGIN_OUTPUT_DIRECTORY}")
endfunction()

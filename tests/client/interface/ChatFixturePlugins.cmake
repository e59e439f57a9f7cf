# The chat relay the two-client window test copies into "Plugins/".
set(QW_CHAT_PLUGIN_DIR "${CMAKE_BINARY_DIR}/chat-plugins")
qw_add_plugin(chatrules
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fixtures/chatrules.cpp"
  OUTPUT_DIRECTORY "${QW_CHAT_PLUGIN_DIR}")
add_dependencies(quenwick_tests qw_plugin_chatrules)
target_compile_definitions(quenwick_tests PRIVATE QW_CHAT_PLUGIN_DIR="${QW_CHAT_PLUGIN_DIR}")
# Equipping on request, for the phone window test.
qw_add_plugin(phonerules
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fixtures/phonerules.cpp"
  OUTPUT_DIRECTORY "${QW_CHAT_PLUGIN_DIR}")
add_dependencies(quenwick_tests qw_plugin_phonerules)

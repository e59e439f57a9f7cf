# The item rules the two-client item window test copies into "Plugins/".
set(QW_ITEM_PLUGIN_DIR "${CMAKE_BINARY_DIR}/item-plugins")
qw_add_plugin(itemrules
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fixtures/itemrules.cpp"
  OUTPUT_DIRECTORY "${QW_ITEM_PLUGIN_DIR}")
add_dependencies(quenwick_tests qw_plugin_itemrules)
target_compile_definitions(quenwick_tests PRIVATE QW_ITEM_PLUGIN_DIR="${QW_ITEM_PLUGIN_DIR}")

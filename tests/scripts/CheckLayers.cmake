# The layer check refuses planted upward includes in a copy of the tree.
add_test(NAME CheckLayers.PlantedIncludes
         COMMAND "${CMAKE_CURRENT_LIST_DIR}/check-layers-test.sh" "${PROJECT_SOURCE_DIR}")
set_tests_properties(CheckLayers.PlantedIncludes PROPERTIES TIMEOUT 600)

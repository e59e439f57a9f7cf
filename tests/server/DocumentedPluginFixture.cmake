# The rules module the documents offer a newcomer, built as the tests' own.
qw_add_plugin(admission
  SOURCES "${PROJECT_SOURCE_DIR}/docs/examples/admission/Admission.cpp"
  OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/docs-plugins")
add_dependencies(quenwick_tests qw_plugin_admission)
target_compile_definitions(quenwick_tests PRIVATE
  QW_DOCS_PLUGIN="${CMAKE_BINARY_DIR}/docs-plugins/admission.so")

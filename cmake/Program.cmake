# qw_whole_program(<target>)
#
# Plugins resolve the program's own symbols at load time, so every layer goes
# in whole: an operation the program never calls itself is still there for a
# plugin that does. For the program and for anything else that loads plugins
# (the load tool).
function(qw_whole_program target)
  set(whole "")
  foreach(layer qw_engine ${QW_LAYERS})
    get_target_property(kind ${layer} TYPE)
    if(kind STREQUAL "STATIC_LIBRARY")
      list(APPEND whole "$<TARGET_FILE:${layer}>")
    endif()
  endforeach()
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${whole} "LINKER:--no-whole-archive")
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
endfunction()

# qw_layer(<target> DIRS <folder...> [EXCLUDE <folder...>] [BELOW <target...>])
#
# One static library per layer of docs/architecture.md, from every .cpp under
# its folders (minus the EXCLUDEd subfolders, which are layers of their own).
# A layer links only the layers BELOW it; scripts/check-layers holds the
# includes to the same order. A layer with no sources yet is an interface
# target, so the ones above can name it already.
set(QW_LAYERS "" CACHE INTERNAL "")
function(qw_layer target)
  cmake_parse_arguments(L "" "" "DIRS;EXCLUDE;BELOW" ${ARGN})
  set(sources "")
  foreach(dir ${L_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
    foreach(ex ${L_EXCLUDE})
      list(FILTER found EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${ex}/")
    endforeach()
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${L_BELOW})
    qw_pch(${target})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${L_BELOW})
  endif()
  set(QW_LAYERS ${QW_LAYERS} ${target} CACHE INTERNAL "")
endfunction()

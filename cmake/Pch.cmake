# qw_pch(<target>)
#
# The standard and outside headers that most files include, precompiled once
# per target. On by default only where ccache is not found: GCC writes a
# different precompiled header on every build, so with one in the command
# line ccache would never reuse an object of an earlier build, and a warm
# cache rebuilds faster than the header saves.
if(CCACHE_PROGRAM)
  set(qw_pch_default OFF)
else()
  set(qw_pch_default ON)
endif()
option(QW_PCH "Precompile the common standard and outside headers" ${qw_pch_default})
set(QW_PCH_HEADERS
  <algorithm> <array> <chrono> <cstdint> <functional> <map> <memory> <optional> <span>
  <string> <string_view> <unordered_map> <variant> <vector>
  <fmt/core.h> <nlohmann/json.hpp>)
function(qw_pch target)
  if(QW_PCH)
    target_precompile_headers(${target} PRIVATE ${QW_PCH_HEADERS} ${ARGN})
  endif()
endfunction()

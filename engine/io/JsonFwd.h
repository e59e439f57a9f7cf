// The name of the JSON document type without the JSON library itself, for
// headers that only pass documents by reference or return them from
// functions defined elsewhere. Include engine/io/Json.h to use one.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace qw::engine {

using Json = nlohmann::ordered_json;

}  // namespace qw::engine

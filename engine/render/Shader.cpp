/*
 * Searches a constant array built once on the first call; the language makes that initialisation
 * thread-safe, and later calls only read it.
 */
#include "engine/render/Shader.h"

#include <array>

namespace qw::engine {

const Shader* Shader::Find(const std::string& name) {
  static const std::array<Shader, 6> builtIn{Shader(kUnlitTexture), Shader(kSimpleDiffuse),
                                             Shader(kStandard),     Shader(kStandardSpecular),
                                             Shader(kUnlitColor),   Shader(kNull)};
  for (const Shader& s : builtIn)
    if (s.name() == name) return &s;
  return nullptr;
}

}  // namespace qw::engine

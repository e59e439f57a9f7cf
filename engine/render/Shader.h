// Shaders of the headless render description: a shader is known by its
// name; the built-in ones exist for the life of the process. A real back end
// compiles programs for these names; the server and the tests only compare
// them. Any thread may call Find.
#pragma once

#include <string>

namespace qw::engine {

class Shader {
 public:
  // Names of the built-in shaders.
  static constexpr const char* kUnlitTexture = "Unlit/Texture";
  static constexpr const char* kSimpleDiffuse = "Simple/Diffuse";
  static constexpr const char* kStandard = "Standard";
  static constexpr const char* kStandardSpecular = "Standard (Specular setup)";
  static constexpr const char* kUnlitColor = "Unlit/Color";
  static constexpr const char* kNull = "Null";

  explicit Shader(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  // A built-in shader by name, or null.
  static const Shader* Find(const std::string& name);

 private:
  std::string name_;
};

}  // namespace qw::engine

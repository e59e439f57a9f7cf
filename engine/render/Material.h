// A material of the render description: its shader, main colour, blend mode
// and main texture. Materials are shared between renderers (held by
// shared_ptr), so changing one changes every renderer that uses it.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/math/Color.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace qw::engine {

class Material {
 public:
  // Blend modes of the lit family; anything but Opaque is transparent.
  enum class BlendMode { Opaque = 0, Cutout = 1, Fade = 2, Transparent = 3 };

  Material() = default;
  Material(std::string name, const Shader* shader) : name(std::move(name)), shader(shader) {}

  std::string name;
  const Shader* shader = nullptr;
  Color color = Color::White();
  BlendMode blendMode = BlendMode::Opaque;
  std::shared_ptr<Texture> mainTexture;
  // Light the surface gives off itself (unlit shaders show it as their colour).
  Color emissionColor = Color::Black();
  // Far scenery (sun, moon, stars) is drawn without the scene's fog.
  bool receiveFog = true;
};

}  // namespace qw::engine

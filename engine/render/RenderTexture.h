// A render target: a width x height colour picture with a depth buffer of
// depthBits, which a renderer draws one camera's view into. The colour lands
// in texture, an ordinary picture of the render description, so whatever
// shows pictures can show it; a headless back end leaves it empty. Main
// thread only.
#pragma once

#include <memory>

#include "engine/render/Texture.h"

namespace qw::engine {

class RenderTexture {
 public:
  RenderTexture(int width, int height, int depthBits)
      : width_(width), height_(height), depthBits_(depthBits) {}

  int width() const { return width_; }
  int height() const { return height_; }
  int depthBits() const { return depthBits_; }

  // The last picture drawn into the target; empty before the first draw.
  std::shared_ptr<Texture> texture = std::make_shared<Texture>();

  // Drops the pixels (holders of the texture keep theirs).
  void Release() { texture = std::make_shared<Texture>(); }

 private:
  int width_, height_, depthBits_;
};

}  // namespace qw::engine

#include "engine/render/RenderSettings.h"

namespace qw::engine {

RenderSettings& RenderSettings::Current() {
  static RenderSettings settings;
  return settings;
}

}  // namespace qw::engine

/*
 * Hands out the one settings object, held as process-wide state so that a process reset restores
 * its defaults.
 */
#include "engine/render/RenderSettings.h"

#include "engine/state/ProcessState.h"

namespace qw::engine {

RenderSettings& RenderSettings::Current() {
  static RenderSettings& settings = ProcessWide<RenderSettings>("render settings");
  return settings;
}

}  // namespace qw::engine

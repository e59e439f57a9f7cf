/*
 * Saves a jail as a plain PrefabParameters record of its game object.
 */
#include "entities/mapobjects/Jail.h"

#include "world/Parameters.h"

namespace qw {

std::unique_ptr<qw::Parameters> Jail::Parameters() const {
  return std::make_unique<PrefabParameters>(*Go());
}

}  // namespace qw

// Scalables: entities whose size (the local scale of the main transform)
// is part of their replicated data and of their map record. Doors,
// apartments and triggers build on them. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/Vector.h"
#include "entities/core/ClEntity.h"
#include "entities/core/ShEntity.h"
#include "entities/core/SvEntity.h"

namespace qw {

class ScalableParameters;
class SvScalable;

class ShScalable : public ShEntity {
 public:
  // A ScalableParameters record: the entity's values and the local scale.
  std::unique_ptr<qw::Parameters> Parameters() const override;

 protected:
  // The entity's values and the scale into a record of a level above.
  void CaptureScalable(ScalableParameters& record) const;
};

class SvScalable : public SvEntity {
 public:
  // The entity's arguments, then its local scale (element 3).
  void InitializeParameters(MyWriter& record, bool isPlayer) override;
  // Sets the local scale and tells every other player (SetScale,
  // reliable). Offered to plugins.
  void SvSetScale(engine::Vector3 scale);
};

class ClScalable : public ClEntity {
 public:
  // The entity's data, then the local scale.
  bool ClEntityData(MyReader& reader) override;
};

}  // namespace qw

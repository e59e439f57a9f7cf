#include "entities/mapobjects/Scalable.h"

#include <cmath>

#include "foundation/messages/ToClientProperty.h"
#include "world/EntityParameters.h"

namespace qw {

void ShScalable::CaptureScalable(ScalableParameters& record) const {
  CaptureEntity(record);
  record.scale = MainT()->localScale();
}

std::unique_ptr<qw::Parameters> ShScalable::Parameters() const {
  auto record = std::make_unique<ScalableParameters>(*Go());
  CaptureScalable(*record);
  return record;
}

void SvScalable::InitializeParameters(std::vector<WireValue>& parameters, bool isPlayer) {
  SvEntity::InitializeParameters(parameters, isPlayer);
  if (parameters.size() <= kScaleArg) parameters.resize(kScaleArg + 1);
  parameters[kScaleArg] = entity->MainT()->localScale();
}

void SvScalable::SvSetScale(engine::Vector3 scale) {
  entity->MainT()->SetLocalScale(scale);
  Send(SvSendType::AllOthers, Channel::Reliable, msg::cl::SetScale{entity->ID, scale});
}

bool ClScalable::ClEntityData(MyReader& r) {
  if (!ClEntity::ClEntityData(r)) return false;
  const engine::Vector3 scale = r.ReadVector3();
  if (entity && scale.IsFinite()) entity->MainT()->SetLocalScale(scale);
  return true;
}

}  // namespace qw

/*
 * Carries an entity's local scale through its map record, its initial data and live changes.
 * SvScalable appends the scale after the base entity's data and ClScalable reads it in that same
 * order, so the two must change together.
 */
#include "entities/mapobjects/Scalable.h"

#include <cmath>

#include "foundation/messages/ToClient.h"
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

void SvScalable::InitializeParameters(MyWriter& w, bool isPlayer) {
  SvEntity::InitializeParameters(w, isPlayer);
  msg::Append(w, msg::cl::ScalableRecord{entity->MainT()->localScale()});
}

void SvScalable::SvSetScale(engine::Vector3 scale) {
  entity->MainT()->SetLocalScale(scale);
  Send(SvSendType::AllOthers, Channel::Reliable, msg::cl::SetScale{entity->ID, scale});
}

bool ClScalable::ClEntityData(MyReader& r) {
  if (!ClEntity::ClEntityData(r)) return false;
  msg::cl::ScalableRecord m;
  msg::Read(r, m);
  // The record is read before this test, so the reader moves past it even when a non-finite scale
  // is dropped.
  if (entity && m.localScale.IsFinite()) entity->MainT()->SetLocalScale(m.localScale);
  return true;
}

}  // namespace qw

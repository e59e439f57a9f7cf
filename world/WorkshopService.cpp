#include "world/WorkshopService.h"

namespace qw {

namespace {
engine::Handle<WorkshopService>& Slot() {
  static engine::Handle<WorkshopService> instance;
  return instance;
}
}  // namespace

WorkshopService* WorkshopService::Current() { return Slot().Get(); }

std::function<WorkshopService*(engine::Scene&)>& WorkshopService::Factory() {
  static std::function<WorkshopService*(engine::Scene&)> factory;
  return factory;
}

WorkshopService::WorkshopService() { Slot() = this; }

WorkshopService::~WorkshopService() {
  if (Slot().Get() == this) Slot().Reset();
}

}  // namespace qw

// The workshop service (client interface): the installed workshop items'
// files. It is one per process and outlives scene loads; the client
// interface registers its factory, and the shared manager creates it when
// none exists. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace qw {

class WorkshopService : public engine::Component {
 public:
  // The live service, or null.
  static WorkshopService* Current();
  // Makes the service in that scene; set by the client interface.
  static std::function<WorkshopService*(engine::Scene&)>& Factory();

  WorkshopService();
  ~WorkshopService() override;

  // Full path of every file with that extension (dot included) directly in
  // the installed items' folders; empty while the service is not ready.
  virtual std::vector<std::string> SteamFileArray(const std::string& extension) = 0;
};

}  // namespace qw

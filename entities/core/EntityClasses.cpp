#include "entities/core/EntityClasses.h"

#include "entities/core/ClEntity.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "world/TemplateClasses.h"

namespace qw {

void RegisterEntityClasses() {
  auto& r = TemplateClasses::Instance();
  r.Register<ShEntity>(kEntityCoreClasses[0], "Quenwick.World.Serialized");
  r.Register<ShMountable>(kEntityCoreClasses[1], kEntityCoreClasses[0]);
  r.Register<ShPlayer>(kEntityCoreClasses[2], kEntityCoreClasses[1]);
  r.Register<SvEntity>(kEntityCoreClasses[3], "");
  r.Register<ClEntity>(kEntityCoreClasses[4], "");
}

}  // namespace qw

/*
 * Fills the template class registry with the entity classes, each under its type name and with the
 * name of its parent. The names come from kEntityCoreClasses by position, so reordering that array
 * without changing the indices here would bind classes to wrong names.
 */
#include "entities/core/EntityClasses.h"

#include "engine/video/VideoPlayer.h"
#include "entities/core/ClEntity.h"
#include "entities/core/ClPhysical.h"
#include "entities/core/Humanoid.h"
#include "entities/core/ShPhysical.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "entities/core/SvPhysical.h"
#include "world/TemplateClasses.h"

namespace qw {

void RegisterEntityClasses() {
  auto& r = TemplateClasses::Instance();
  r.Register<ShEntity>(kEntityCoreClasses[0], "Quenwick.World.Serialized");
  r.Register<ShMountable>(kEntityCoreClasses[1], kEntityCoreClasses[0]);
  // The parent at index 7, ShMovable, is registered only further down, so a parent is given by
  // name before its own class is known.
  r.Register<ShPlayer>(kEntityCoreClasses[2], kEntityCoreClasses[7]);
  r.Register<SvEntity>(kEntityCoreClasses[3], "");
  r.Register<ClEntity>(kEntityCoreClasses[4], "");
  r.Register<ShDestroyable>(kEntityCoreClasses[5], kEntityCoreClasses[1]);
  r.Register<ShPhysical>(kEntityCoreClasses[6], kEntityCoreClasses[5]);
  r.Register<ShMovable>(kEntityCoreClasses[7], kEntityCoreClasses[6]);
  r.Register<SvMountable>(kEntityCoreClasses[8], kEntityCoreClasses[3]);
  r.Register<SvDestroyable>(kEntityCoreClasses[9], kEntityCoreClasses[8]);
  r.Register<SvPhysical>(kEntityCoreClasses[10], kEntityCoreClasses[9]);
  r.Register<SvMovable>(kEntityCoreClasses[11], kEntityCoreClasses[10]);
  // The client chain mirrors the C++ inheritance: 15 names 14, 14 names 13, 13 names 12 and 12
  // names 4, ClEntity. A new class between two of these needs both links changed.
  r.Register<ClMountable>(kEntityCoreClasses[12], kEntityCoreClasses[4]);
  r.Register<ClDestroyable>(kEntityCoreClasses[13], kEntityCoreClasses[12]);
  r.Register<ClPhysical>(kEntityCoreClasses[14], kEntityCoreClasses[13]);
  r.Register<ClMovable>(kEntityCoreClasses[15], kEntityCoreClasses[14]);
  // The player a screen template puts on the node that shows its videos.
  r.Register<engine::VideoPlayer>("Quenwick.Engine.VideoPlayer", "");
  // The procedural body of a person template.
  r.Register<Humanoid>("Quenwick.Entities.Humanoid", "");
}

}  // namespace qw

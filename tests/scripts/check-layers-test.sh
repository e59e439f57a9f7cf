#!/usr/bin/env bash
# Plants includes in a copy of the tree and sees scripts/check-layers refuse
# each one that reaches a layer it may not, and let the allowed ones pass.
set -euo pipefail
src=$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/../..}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for top in engine foundation world entities server client builder app; do
  cp -r "$src/$top" "$tmp/"
done
check="$src/scripts/check-layers"
fail=0

if ! out=$("$check" "$tmp" 2>&1); then
  echo "FAIL: the unplanted copy is refused:"; echo "$out"; exit 1
fi

# file | include line | refused (1) or allowed (0)
cases=(
  'client/Planted.cpp|#include "server/SvManager.h"|1'
  'client/interface/Planted.cpp|#include "server/player/SvPlayer.h"|1'
  'client/handlers/Planted.cpp|#include <server/SvManager.h>|1'
  'client/Planted.cpp|#include "../server/SvManager.h"|1'
  'client/interface/Planted.cpp|#include "../../server/gameplay/Missions.h"|1'
  'client/Planted.cpp|#include "server/plugin/PluginHost.h"|1'
  'server/Planted.cpp|#include "client/ClManager.h"|1'
  'server/plugin/Planted.cpp|#include "server/SvManager.h"|1'
  'builder/Planted.cpp|#include "server/SvManager.h"|1'
  'builder/Planted.cpp|#include "server/player/SvPlayer.h"|1'
  'engine/core/Planted.cpp|#include "engine/gfx/Window.h"|1'
  'engine/time/Planted.cpp|#include "engine/audio/Audio.h"|1'
  'engine/math/Planted.cpp|#include "engine/video/VideoStream.h"|1'
  'engine/math/Planted.cpp|#include "engine/core/Scene.h"|1'
  'engine/gfx/Planted.cpp|#include "foundation/Enums.h"|1'
  'entities/core/Planted.cpp|#include "entities/items/ClItem.h"|1'
  'entities/core/Planted.cpp|#include "../items/ClItem.h"|1'
  'world/Planted.cpp|#include "../entities/core/ShEntity.h"|1'
  'world/Planted.cpp|#include "../../outside.h"|1'
  'engine/newpart/Planted.cpp|#include "engine/math/Vector.h"|1'
  'client/Planted.cpp|#include "engine/newpart/Thing.h"|1'
  'engine/core/Planted.cpp|#include "engine/physics/bullet/BulletWorld.h"|1'
  'world/Planted.cpp|#include "engine/physics/bullet/BulletWorld.h"|1'
  'engine/physics/Planted.cpp|#include "engine/physics/bullet/BulletWorld.h"|0'
  'engine/physics/bullet/Planted.cpp|#include "BulletWorld.h"|0'
  'builder/Planted.cpp|#include "client/ClManager.h"|0'
  'builder/Planted.cpp|#include "client/interface/Menus.h"|0'
  'client/interface/Planted.cpp|#include "../ClManager.h"|0'
  'client/Planted.cpp|#include "ClManager.h"|0'
  'entities/items/Planted.cpp|#include "entities/core/ShEntity.h"|0'
  'engine/gfx/Planted.cpp|#include "engine/core/Scene.h"|0'
  'engine/video/Planted.cpp|#include "engine/audio/Audio.h"|0'
  'server/gameplay/Planted.cpp|#include <server/player/SvPlayer.h>|0'
  'app/Planted.cpp|#include "server/gameplay/Missions.h"|0'
  'app/Planted.cpp|#include <vector>|0'
)
for c in "${cases[@]}"; do
  IFS='|' read -r file line refused <<<"$c"
  mkdir -p "$tmp/$(dirname "$file")"
  printf '%s\n' "$line" >"$tmp/$file"
  if "$check" "$tmp" "$file" >/dev/null 2>&1; then got=0; else got=1; fi
  rm -f "$tmp/$file"
  rmdir --ignore-fail-on-non-empty "$tmp/$(dirname "$file")" 2>/dev/null || true
  if [[ $got != "$refused" ]]; then
    echo "FAIL: $file: $line: $([[ $refused == 1 ]] && echo "not refused" || echo "refused")"
    fail=1
  else
    echo "ok: $file: $line: $([[ $refused == 1 ]] && echo refused || echo allowed)"
  fi
done
exit $fail

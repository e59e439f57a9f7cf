// The plugin interface in one include: what a plugin module builds against.
// See docs/plugins.md for writing, building and installing a plugin.
#pragma once

#include "engine/log/Log.h"
#include "foundation/EventArg.h"
#include "foundation/GameSourceEvent.h"
#include "server/gameplay/EventHandler.h"
#include "server/gameplay/EventsHandler.h"
#include "server/gameplay/ExecutionMode.h"
#include "server/gameplay/GameSourceHandler.h"
#include "server/gameplay/Job.h"
#include "server/gameplay/JobInfo.h"
#include "server/gameplay/Plugin.h"
#include "server/gameplay/PluginModule.h"
#include "server/gameplay/QWAPI.h"

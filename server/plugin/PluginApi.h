// The plugin interface in one include: what a plugin module builds against.
// See docs/plugins.md for writing, building and installing a plugin.
#pragma once

#include "engine/log/Log.h"
#include "foundation/EventArg.h"
#include "foundation/GameSourceEvent.h"
#include "server/plugin/EventHandler.h"
#include "server/plugin/EventsHandler.h"
#include "server/plugin/ExecutionMode.h"
#include "server/plugin/GameSourceHandler.h"
#include "server/plugin/Job.h"
#include "server/plugin/JobInfo.h"
#include "server/plugin/Plugin.h"
#include "server/plugin/PluginModule.h"
#include "server/plugin/QWAPI.h"

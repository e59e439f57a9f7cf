#include "tests/support/CleanProcess.h"

#include <cstring>
#include <filesystem>
#include <random>

#include "builder/BuilderFrame.h"
#include "client/ClManager.h"
#include "client/ClientScenes.h"
#include "client/interface/DebugLines.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Layers.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scenes.h"
#include "engine/io/Clipboard.h"
#include "engine/io/Files.h"
#include "engine/io/PlatformFolders.h"
#include "engine/log/Log.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/render/Resources.h"
#include "engine/time/Time.h"
#include "entities/core/EntityCollections.h"
#include "entities/items/ShFurniture.h"
#include "foundation/Buffers.h"
#include "foundation/GameEvents.h"
#include "foundation/Paths.h"
#include "foundation/UtilRandom.h"
#include "foundation/WorldBuilderHooks.h"
#include "server/ConsoleHandler.h"
#include "server/plugin/CommandHandler.h"
#include "server/plugin/EventsHandler.h"
#include "server/plugin/GameSourceHandler.h"
#include "server/plugin/Group.h"
#include "server/plugin/QWAPI.h"
#include "world/GameplayFactories.h"
#include "world/ResourceDB.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"
#include "world/TemplateClasses.h"
#include "world/TemplateLibrary.h"
#include "world/WorkshopService.h"

namespace qw::test {

namespace {

struct Fresh {
  std::filesystem::path programDir, userDir, temporaryCacheDir;
  std::string mapsPath;
};

Fresh& FreshState() {
  static Fresh fresh;
  return fresh;
}

}  // namespace

void NoteFreshProcessState() {
  FreshState() = {engine::ProgramDir(), engine::UserDir(), engine::TemporaryCacheDir(),
                  Paths::absoluteMapsPath};
}

std::vector<std::string> ProcessStateLeaks() {
  std::vector<std::string> leaks;
  auto check = [&](bool dirty, const char* what) {
    if (dirty) leaks.emplace_back(what);
  };
  const Fresh& fresh = FreshState();
  check(engine::ProgramDir() != fresh.programDir || engine::UserDir() != fresh.userDir ||
            engine::TemporaryCacheDir() != fresh.temporaryCacheDir,
        "folder overrides");
  check(Paths::absoluteMapsPath != fresh.mapsPath, "Paths");
  check(TemplateClasses::Instance().Count() != 0, "TemplateClasses");
  bool layers = false;
  for (int a = 0; a < engine::Layers::kCount; ++a) {
    layers |= !engine::Layers::LayerToName(a).empty();
    for (int b = 0; b < engine::CollisionMatrix::kLayerCount; ++b)
      layers |= engine::CollisionMatrix::GetIgnoreLayerCollision(a, b);
  }
  check(layers, "layer names or collision matrix");
  check(engine::Log::Level() != engine::LogLevel::Info, "log level");
  check(
      ShManager::isServer || ShManager::isClient || ShManager::isBuilder || ShManager::gameStarted,
      "ShManager role flags");
  check(Buffers::writer.Position() != 0, "Buffers::writer position");
  check(Buffers::reader.Remaining() != 0, "Buffers::reader bytes");
  check(EntityCollections::Entities().Count() != 0 || EntityCollections::Players().Count() != 0 ||
            EntityCollections::Humans().Count() != 0 || EntityCollections::NPCs().Count() != 0 ||
            !EntityCollections::Accounts().empty(),
        "EntityCollections");
  check(!EventsHandler::RegisteredEvents().empty(), "EventsHandler registry");
  check(!GameSourceHandler::RegisteredEvents().empty(), "GameSourceHandler registry");
  check(GameEvents::Sink() != nullptr, "GameEvents sink");
  check(QWAPI::Instance != nullptr, "QWAPI::Instance");
  check(ConsoleHandler::SvManager != nullptr, "ConsoleHandler::SvManager");
  check(engine::Scenes::Active() != nullptr, "active scene");
  check(engine::MainThreadQueue::Instance().Pending() != 0, "main-thread queue");
  check(
      ClManager::imageDownloading || !ClManager::imageQueue.empty() || !ClManager::imageSet.empty(),
      "ClManager pictures");
  check(static_cast<bool>(SecurityTrigger::Factory()), "SecurityTrigger::Factory");
  check(static_cast<bool>(WorkshopService::Factory()), "WorkshopService::Factory");
  check(SceneManager::disconnectIndex != 0, "SceneManager::disconnectIndex");
  check(static_cast<bool>(SceneManager::SceneLoader()), "SceneManager::SceneLoader");
  check(!ClientSceneMakers().empty(), "ClientSceneMakers");
  check(!DebugLines::lines().empty(), "DebugLines");
  check(WorldBuilderHooks::Current() != nullptr, "WorldBuilderHooks");
  check(builder::BuilderFrame::input != nullptr, "BuilderFrame::input");
  check(!engine::CommandLine::Process().args().empty(), "process command line");
  check(engine::Time::Get().frameCount() != 0 || engine::Time::Get().time() != 0 ||
            engine::Time::Get().timeScale() != 1,
        "Time");
  return leaks;
}

void ResetProcessState() {
  ShManager::isServer = ShManager::isClient = ShManager::isBuilder = false;
  ShManager::gameStarted = false;
  SceneManager::disconnectIndex = 0;
  SceneManager::SetInterfaceService(nullptr);
  SceneManager::SceneLoader() = {};
  ClientSceneMakers().clear();
  DebugLines::lines().clear();
  WorldBuilderHooks::Install(nullptr);
  builder::BuilderFrame::input = nullptr;
  builder::BuilderFrame::pointerOverInterface = builder::BuilderFrame::typing = false;

  // The shared message buffers: empty, with no bytes of the last test.
  Buffers::writer.SeekZero();
  std::memset(Buffers::writeBuffer, 0, sizeof Buffers::writeBuffer);
  std::memset(Buffers::readBuffer, 0, sizeof Buffers::readBuffer);
  Buffers::Receive({});

  // Registries: classes, records' factories, live entities, event handlers.
  TemplateClasses::Instance().Clear();
  GameplayFactories::Instance().Clear();
  SecurityTrigger::Factory() = nullptr;
  WorkshopService::Factory() = nullptr;
  EntityCollections::ClearAll();
  EventsHandler::Clear();
  GameSourceHandler::Clear();
  CommandHandler::Clear();
  GroupManager::Groups.clear();
  GroupManager::Keys = {};
  GameEvents::SetSink(nullptr);
  QWAPI::Instance = nullptr;
  ConsoleHandler::SvManager = nullptr;

  // Catalogues, caches and folders.
  ResourceDB::Forget();
  TemplateLibrary::SetFolder({});
  engine::SetProgramDirOverride({});
  engine::SetUserDirOverride({});
  engine::SetTemporaryCacheDirOverride({});
  Paths::ClearPool();
  Paths::Rebuild();
  engine::Resources::Clear();

  // The engine.
  engine::Scenes::SetActive(nullptr);
  engine::MainThreadQueue::Instance().Clear();
  ClManager::ForgetImages();
  engine::CommandLine::SetProcess(engine::CommandLine());
  engine::Layers::Reset();
  engine::CollisionMatrix::Reset();
  engine::Physics::ClearIgnoredPairs();
  engine::Clipboard::UseBackend(nullptr);
  auto& time = engine::Time::Get();
  time.UseClock(std::make_shared<engine::SteadyClock>());
  time.UseWallClock(std::make_shared<engine::WallClock>());
  time.SetFixedDeltaTime(0.02f);
  time.SetMaximumDeltaTime(1.0f / 3.0f);
  time.Reset();
  engine::Log::SetLevel(engine::LogLevel::Info);
  Util::SeedRandom(std::random_device{}());
}

}  // namespace qw::test

// The program's entry: reads the command line, chooses the role and owns
// the frame loop. "-batchmode" makes a dedicated server (no window, audio or
// input); anything else is a client.
#include <atomic>
#include <csignal>
#include <cstdio>

#include "client/ClientApp.h"
#include "client/interface/InterfaceManager.h"
#include "engine/audio/Audio.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Scene.h"
#include "engine/core/Scenes.h"
#include "engine/gfx/Window.h"
#include "engine/log/Log.h"
#include "engine/time/FrameLoop.h"
#include "entities/core/EntityClasses.h"
#include "entities/hazards/Hazards.h"
#include "entities/items/ItemClasses.h"
#include "entities/mapobjects/MapObjectClasses.h"
#include "entities/transports/TransportClasses.h"
#include "entities/triggers/Trigger.h"
#include "server/ManagerWorld.h"
#include "server/OsServerProcess.h"
#include "server/SvManager.h"
#include "server/player/PlayerParts.h"
#include "world/InterfaceService.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace {

std::atomic<bool> stopRequested{false};

void OnStopSignal(int) { stopRequested.store(true); }

void InstallStopHandlers() {
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

// The server's physics step; the shared manager sets its 50 frames a second.
constexpr float kServerFixedStep = 0.04f;

// The server with the parts the program has; those still missing say so
// where they are asked for.
int RunServer() {
  using namespace qw::engine;
  Scene scene("Game", 0);
  Scenes::SetActive(&scene);
  FrameLoop loop(&scene);
  loop.SetFixedStep(kServerFixedStep);

  // Template classes, before any template is built.
  qw::RegisterEntityClasses();
  qw::RegisterMapObjectClasses();
  qw::RegisterTriggerClasses();
  qw::RegisterHazardClasses();
  qw::RegisterItemClasses();
  qw::RegisterTransportClasses();
  qw::RegisterServerPlayerClasses();

  GameObject* managers = scene.CreateObject("Managers");
  auto* shManager = managers->AddComponent<qw::ShManager>();
  shManager->frameLoop = &loop;
  auto* sceneManager = scene.CreateObject("SceneManager")->AddComponent<qw::SceneManager>();
  shManager->LoadTemplates(*sceneManager);

  qw::ManagerWorld world(*shManager, *sceneManager);
  qw::PlayerParts parts;
  qw::OsServerProcess process;
  auto* svManager =
      managers->AddComponent<qw::SvManager>(qw::ServerServices{&world, &parts, &process});
  shManager->svManager = svManager;
  loop.SetPhysicsStep([svManager](float) { svManager->OnPhysicsStep(); });
  // Sets the role and the 50 frames a second, then starts the server.
  shManager->InitializeServer();
  loop.Run(stopRequested);
  // SIGINT and SIGTERM stop the server the way the stop-server request does.
  svManager->ForceQuit();
}

// The client: a window, the game scene rebuilt after every disconnection,
// the world and the interface.
int RunClient() {
  using namespace qw::engine;
  std::string error;
  auto window = OpenWindow(WindowOptions{}, error);
  if (!window) {
    Log::Error("[CLIENT] Cannot open a window: {0}", error);
    return 1;
  }
  qw::InstallClientInterface();
  qw::ClientApp app(std::move(window), OpenAudio());
  app.Run(stopRequested);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qw::engine;
  CommandLine::SetProcess(CommandLine(argc, argv));
  const CommandLine& cl = CommandLine::Process();
  if (auto logfile = cl.Value("-logfile")) Log::OpenFile(*logfile);
  InstallStopHandlers();

  if (cl.Has("-batchmode")) return RunServer();
  return RunClient();
}

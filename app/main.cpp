// The program's entry: reads the command line, chooses the role and owns
// the frame loop. "-batchmode" makes a dedicated server (no window, audio or
// input); anything else is a client.
#include <atomic>
#include <csignal>
#include <cstdio>

#include "engine/core/CommandLine.h"
#include "engine/core/Scene.h"
#include "engine/core/Scenes.h"
#include "engine/log/Log.h"
#include "engine/time/FrameLoop.h"
#include "server/OsServerProcess.h"
#include "server/StandInParts.h"
#include "server/StandInWorld.h"
#include "server/SvManager.h"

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

// The server runs at 50 frames a second with a 0.04 s physics step.
constexpr int kServerFrameRate = 50;
constexpr float kServerFixedStep = 0.04f;

// The server's neighbours that are not built yet stand in for them here.
int RunServer(const qw::engine::CommandLine& cl) {
  using namespace qw::engine;
  Scene scene("Game", 0);
  Scenes::SetActive(&scene);
  FrameLoop loop(&scene);
  loop.SetTargetFrameRate(kServerFrameRate);
  loop.SetFixedStep(kServerFixedStep);

  qw::StandInWorld world;
  qw::StandInParts parts;
  qw::OsServerProcess process;
  auto* svManager = scene.CreateObject("SvManager")
                        ->AddComponent<qw::SvManager>(qw::ServerServices{&world, &parts, &process});
  loop.SetPhysicsStep([svManager](float) { svManager->OnPhysicsStep(); });
  svManager->StartServer(cl);
  loop.Run(stopRequested);
  // SIGINT and SIGTERM stop the server the way the stop-server request does.
  svManager->ForceQuit();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qw::engine;
  CommandLine::SetProcess(CommandLine(argc, argv));
  const CommandLine& cl = CommandLine::Process();
  if (auto logfile = cl.Value("-logfile")) Log::OpenFile(*logfile);
  InstallStopHandlers();

  if (cl.Has("-batchmode")) return RunServer(cl);

  std::fprintf(
      stderr,
      "The Quenwick client is not built yet; start with -batchmode for the dedicated server.\n");
  return 2;
}

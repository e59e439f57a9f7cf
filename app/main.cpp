// The program's entry: reads the command line, chooses the role and owns
// the frame loop. "-batchmode" makes a dedicated server (no window, audio or
// input); anything else is a client.
#include <atomic>
#include <csignal>
#include <cstdio>

#include "builder/BuilderScene.h"
#include "client/ClientApp.h"
#include "client/interface/InterfaceManager.h"
#include "engine/audio/Audio.h"
#include "engine/core/CommandLine.h"
#include "engine/gfx/Window.h"
#include "engine/log/Log.h"
#include "server/OsServerProcess.h"
#include "server/gameplay/DedicatedServer.h"
#include "world/InterfaceService.h"
#include "world/WorkshopService.h"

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

// The server with the parts the program has; those still missing say so
// where they are asked for.
int RunServer() {
  // The local workshop catalogue's installed items give maps, asset packs
  // and, when the settings allow it, plugins.
  qw::WorkshopService::Factory() = &qw::WorkshopService::MakeLocal;
  qw::OsServerProcess process;
  qw::DedicatedServer server(process);
  server.Start();
  server.Run(stopRequested);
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
  qw::builder::InstallWorldBuilder();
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

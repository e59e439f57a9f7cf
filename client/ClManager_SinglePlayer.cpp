// Single player: a local server in a second process of this program, which
// writes its marker file once it serves; the client then connects to it on
// the local address like to any other server.
#include <filesystem>

#include "client/ClManager.h"
#include "engine/core/Process.h"
#include "engine/time/Time.h"
#include "foundation/Paths.h"
#include "foundation/Util.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

engine::Routine ClManager::ConnectOfflineModeDelay(std::string map) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A marker left by an earlier run must not count.
  fs::remove(Paths::serverStartedFile, ec);
  const std::vector<std::string> args{std::string(Util::batchmodeArgument),
                                      std::string(Util::singleplayerArgument),
                                      std::string(Util::mapArgument),
                                      std::move(map),
                                      "-logfile",
                                      Paths::serverLog};
  auto reload = [this](DisconnectTypes code) {
    if (SceneManager* sm = SceneMgr())
      sm->ReloadGame(static_cast<uint32_t>(code));
    else
      SceneManager::disconnectIndex = static_cast<uint32_t>(code);
  };
  if (!engine::StartProcess(Paths::windowsAppName, args, !offlineConsole)) {
    reload(DisconnectTypes::ClientIssue);
    co_return;
  }
  const double deadline = engine::Time::Get().RealtimeNow() + kSinglePlayerDeadline;
  co_await engine::WaitRealtime{kSinglePlayerPoll};
  while (true) {
    // The deadline first: a marker in the last interval is too late.
    if (engine::Time::Get().RealtimeNow() >= deadline) {
      reload(DisconnectTypes::Timeout);
      co_return;
    }
    if (fs::exists(Paths::serverStartedFile, ec)) {
      if (ShManager* sh = Shared())
        sh->InitializeClient(kLocalHost, kLocalPort);
      else
        ConnectToServer(kLocalHost, kLocalPort);
      co_return;
    }
    co_await engine::WaitRealtime{kSinglePlayerPoll};
  }
}

}  // namespace qw

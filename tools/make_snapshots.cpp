// Fills the template previews: make_snapshots [FILE [PREFAB]], FILE being
// content/snapshots.db and PREFAB content/Prefab when not given (run from
// the repository root, with a display: the pictures are drawn by the
// window's renderer). Templates the file holds already are left as they
// are, so delete the file to draw every picture again.
#include <cstdio>
#include <filesystem>

#include "builder/AssetSnapshot.h"
#include "builder/BuilderScene.h"
#include "client/ClientApp.h"
#include "client/interface/InterfaceManager.h"
#include "engine/audio/Audio.h"
#include "engine/core/CommandLine.h"
#include "engine/gfx/Window.h"
#include "engine/io/Files.h"
#include "foundation/Paths.h"
#include "world/SceneManager.h"
#include "world/TemplateLibrary.h"

int main(int argc, char** argv) {
  using namespace qw;
  const std::filesystem::path out = argc > 1 ? argv[1] : "content/snapshots.db";
  const std::filesystem::path prefab = argc > 2 ? argv[2] : "content/Prefab";
  const char* name = "make_snapshots";
  engine::CommandLine::SetProcess(engine::CommandLine(1, &name));
  // A folder of its own for the client's stored files.
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "qw-make-snapshots";
  engine::SetUserDirOverride(home);
  engine::SetProgramDirOverride(home);
  Paths::Rebuild();
  Paths::EnsureCache();
  TemplateLibrary::SetFolder(std::filesystem::absolute(prefab));
  std::string error;
  engine::WindowOptions options;
  options.width = 320;
  options.height = 240;
  auto window = engine::OpenWindow(options, error);
  if (!window) {
    std::fprintf(stderr, "cannot open a window: %s\n", error.c_str());
    return 1;
  }
  InstallClientInterface();
  builder::InstallWorldBuilder();
  int stored = -1;
  {
    ClientApp app(std::move(window), engine::CreateSilentAudio());
    SceneManager::SceneLoader()(1);
    app.Frame();
    app.Frame();
    stored = builder::AssetSnapshot::UpdateSnapshots(std::filesystem::absolute(out));
  }
  std::filesystem::remove_all(home);
  if (stored < 0) return 1;
  std::printf("%s: %d pictures added\n", out.string().c_str(), stored);
  return 0;
}

// The grip preview: grip_preview [PREFAB], PREFAB being content/Prefab when
// not given (run from the repository root, with a display). A window shows
// the shipped characters one at a time; its two dropdowns choose the
// character and the grip the character switches to. Close the window to
// end it.
#include <cstdio>
#include <filesystem>

#include "builder/PoserScene.h"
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
  const std::filesystem::path prefab = argc > 1 ? argv[1] : "content/Prefab";
  const char* name = "grip_preview";
  engine::CommandLine::SetProcess(engine::CommandLine(1, &name));
  // A folder of its own for the client's stored files.
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "qw-grip-preview";
  engine::SetUserDirOverride(home);
  engine::SetProgramDirOverride(home);
  Paths::Rebuild();
  Paths::EnsureCache();
  TemplateLibrary::SetFolder(std::filesystem::absolute(prefab));
  std::string error;
  engine::WindowOptions options;
  options.width = 800;
  options.height = 600;
  auto window = engine::OpenWindow(options, error);
  if (!window) {
    std::fprintf(stderr, "cannot open a window: %s\n", error.c_str());
    return 1;
  }
  InstallClientInterface();
  builder::InstallGripPreview();
  {
    ClientApp app(std::move(window), engine::CreateSilentAudio());
    SceneManager::SceneLoader()(builder::kGripPreviewScene);
    while (app.Frame()) {
    }
  }
  std::filesystem::remove_all(home);
  return 0;
}

// A client process's surroundings in a temporary folder: the program and
// per-user folders there, the shipped templates, its own stored preferences,
// a command line, and the process-wide client state set back afterwards.
// The client core runs headless through ClientApp, frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "client/ClientApp.h"
#include "engine/audio/Audio.h"
#include "engine/core/CommandLine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "engine/io/Files.h"
#include "engine/io/Picture.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "foundation/Paths.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "world/ResourceDB.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"
#include "world/TemplateLibrary.h"

namespace qw::test {

struct ClientFixture {
  TempDir dir{"qwclient"};
  engine::Prefs prefs{dir.path / "user" / "prefs.json", dir.path / "user" / "credentials.json"};

  explicit ClientFixture(std::vector<std::string> args = {}) {
    engine::SetProgramDirOverride(dir.path);
    engine::SetUserDirOverride(dir.path / "user");
    Paths::Rebuild();
    Paths::EnsureCache();
    TemplateLibrary::SetFolder(std::filesystem::path(QW_RUNTIME_DIR) / "Prefab");
    ResourceDB::Forget();
    SetArgs(std::move(args));
    ClManager::alreadyStarted = false;
    SceneManager::disconnectIndex = 0;
  }
  ~ClientFixture() {
    app.reset();
    ShManager::isServer = ShManager::isClient = ShManager::gameStarted = false;
    ClManager::alreadyStarted = false;
    SceneManager::disconnectIndex = 0;
    engine::CommandLine::SetProcess({});
    ResourceDB::Forget();
    TemplateLibrary::SetFolder({});
    engine::SetProgramDirOverride({});
    engine::SetUserDirOverride({});
    Paths::Rebuild();
  }

  static void SetArgs(std::vector<std::string> args) {
    std::vector<const char*> argv{"quenwick"};
    for (auto& a : args) argv.push_back(a.c_str());
    engine::CommandLine::SetProcess(
        engine::CommandLine(static_cast<int>(argv.size()), argv.data()));
  }

  // Starts the client with this fixture's preferences (its manager's
  // creation runs here).
  ClManager& Start(std::unique_ptr<engine::Window> window = nullptr) {
    ClManager::platform().prefs = &prefs;
    if (!window) window = engine::CreateHeadlessWindow(640, 480);
    app = std::make_unique<ClientApp>(std::move(window), engine::CreateSilentAudio());
    return app->clManager();
  }

  // Frames until done holds; false (saying how long it waited) when the
  // time is up first.
  ::testing::AssertionResult RunUntil(const std::function<bool()>& done,
                                      std::chrono::milliseconds limit = kWait) {
    return WaitUntil(done, limit, [&] { app->Frame(); });
  }

  std::unique_ptr<ClientApp> app;
};

// The clock starts at a random time of day (the server's, once joined):
// window tests that count colours draw the current scene at noon under a
// clear sky.
inline void DrawAtNoon() {
  if (SceneManager* sm = SceneManager::Current())
    sm->SetCustomEnvironment(0.5f, 0, {0.53f, 0.72f, 0.92f}, {0.95f, 0.95f, 0.95f},
                             {0.12f, 0.35f, 0.55f}, sm->cloudHeight);
}

// A box of one flat colour at a place and size, lit by nothing.
inline engine::GameObject* UnlitBox(engine::Scene& scene, const char* name, engine::Vector3 at,
                                    engine::Vector3 size, engine::Color color) {
  engine::GameObject* o = scene.CreateObject(name);
  o->transform()->SetPosition(at);
  o->transform()->SetLocalScale(size);
  o->AddComponent<engine::MeshFilter>()->sharedMesh = std::make_shared<engine::Mesh>("box");
  auto mat = std::make_shared<engine::Material>(name, engine::Shader::Find("Unlit/Color"));
  mat->color = color;
  o->AddComponent<engine::MeshRenderer>()->sharedMaterials = {mat};
  return o;
}

// Keeps a picture as name in the test output folder, to be looked at;
// false when it could not be encoded.
inline bool SavePicture(const engine::Picture& picture, const std::string& name) {
  std::filesystem::create_directories(QW_TEST_OUTPUT);
  auto png = engine::EncodePng(picture);
  if (!png) return false;
  std::ofstream(std::filesystem::path(QW_TEST_OUTPUT) / name, std::ios::binary) << *png;
  return true;
}

// One frame drawn at noon, read back from the window and kept as name in
// the test output folder to be looked at; false when it could not be
// encoded as a picture.
inline bool SaveNoonFrame(ClientApp& app, const std::string& name, engine::Picture& frame) {
  DrawAtNoon();
  app.Frame();
  engine::Window& w = app.window();
  frame = engine::ReadFrame(w.width(), w.height());
  w.SwapBuffers();
  return SavePicture(frame, name);
}

}  // namespace qw::test

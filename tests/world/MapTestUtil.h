// Helper of the map tests: running a map routine on a scene's frame loop
// until it ends.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/time/FrameLoop.h"
#include "tests/support/TempDir.h"
#include "tests/world/FakeMapScene.h"
#include "world/MapReader.h"

namespace qw::test {

namespace fs = std::filesystem;

struct ReadResult {
  bool completed = false;
  std::string error;
  int frames = 0;
};

// Runs a map routine on the scene's frame loop until it ends; start gets
// the completion and the error callbacks.
template <class Start>
ReadResult RunRoutine(FakeMapScene& fake, Start start) {
  ReadResult result;
  engine::GameObject* host = fake.scene().CreateObject("reader");
  auto* owner = host->AddComponent<engine::Component>();
  engine::FrameLoop loop{&fake.scene()};
  owner->StartRoutine(
      start([&] { result.completed = true; }, [&](const std::string& e) { result.error = e; }));
  while (owner->RoutineCount() > 0 && result.frames < 1000) {
    loop.Tick();
    ++result.frames;
  }
  fake.scene().DestroyImmediate(host);
  return result;
}

inline ReadResult Read(FakeMapScene& fake, MapReader& reader, const fs::path& path) {
  return RunRoutine(fake,
                    [&](auto done, auto failed) { return reader.ReadLevel(path, done, failed); });
}

}  // namespace qw::test

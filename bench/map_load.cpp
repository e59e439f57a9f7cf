// Loading a generated map of 100000 records (props with their scale and
// entities with their fields, in two places) into a scene, against parsing
// the same lines with the JSON library alone. Prints the ratio; the aim is
// at most 2.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/io/Json.h"
#include "foundation/Util.h"
#include "tests/world/FakeMapScene.h"
#include "world/MapLine.h"
#include "world/MapReader.h"

namespace {

using namespace qw;

// Sizes the generated text, the batch reservation and the items-processed rate of both benchmarks,
// so their throughputs refer to the same records.
constexpr int kRecords = 100000;

// The map tests' scene with prop templates and one entity template.
std::unique_ptr<test::FakeMapScene> MakeScene() {
  auto scene = std::make_unique<test::FakeMapScene>();
  // These names and Guard are the ones MapText looks up with GetPrefabIndex, so a prop added there
  // needs a template here too.
  for (const char* name : {"Tree", "Rock", "Lamp", "Fence"}) scene->AddTemplate(name);
  scene->AddTemplate("Guard", {"Quenwick.Entities.ShPlayer"});
  return scene;
}

// Builds the text on the first call and returns the same string afterwards. Both benchmarks call
// it before their timing loop, so generation is never timed and both read identical input.
const std::string& MapText() {
  static const std::string text = [] {
    const char* props[] = {"Tree", "Rock", "Lamp", "Fence"};
    std::string t;
    for (int i = 0; i < kRecords; ++i) {
      // Records 0 to 89999 go to place 0, the last 10000 to place 1.
      int place = i < kRecords * 9 / 10 ? 0 : 1;
      // A grid of 1000 records per row: x restarts with each row and z grows by 2.25. Record 2500
      // gets x = 500 * 1.5 - 700.25 = 49.75 and z = 4.5.
      float x = static_cast<float>(i % 1000) * 1.5f - 700.25f,
            z = static_cast<float>(i / 1000) * 2.25f;
      if (i % 10 == 9) {
        t += fmt::format(
            R"({{"index":{},"placeIndex":{},"position":{{"x":{},"y":0.5,"z":{}}},"rotation":{{"x":0,"y":0.38268343,"z":0,"w":0.9238795}},"data":"guard {}","itemOptions":[],"stop":true}})",
            Util::GetPrefabIndex("Guard"), place, x, z, i);
      } else {
        t += fmt::format(
            R"({{"index":{},"placeIndex":{},"position":{{"x":{},"y":0,"z":{}}},"rotation":{{"x":0,"y":0.70710677,"z":0,"w":0.70710677}},"scale":{{"x":1,"y":1.25,"z":1}}}})",
            Util::GetPrefabIndex(props[i % 4]), place, x, z);
      }
      t += '\n';
    }
    return t;
  }();
  return text;
}

void BM_ParseLinesWithJsonLibrary(benchmark::State& state) {
  const std::string& text = MapText();
  for (auto _ : state) {
    for (std::string_view line : MapLine::Split(text)) {
      engine::Json j = engine::Json::parse(line.begin(), line.end());
      benchmark::DoNotOptimize(j);
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ParseLinesWithJsonLibrary)->Unit(benchmark::kMillisecond);

void BM_LoadMap(benchmark::State& state) {
  const std::string& text = MapText();
  for (auto _ : state) {
    // Each iteration loads into a fresh scene, whose construction is kept out of the measured
    // time.
    state.PauseTiming();
    auto scene = MakeScene();
    state.ResumeTiming();
    MapReader reader(*scene);
    std::vector<MapReader::Entry> batch;
    batch.reserve(kRecords);
    int n = 0;
    for (std::string_view line : MapLine::Split(text)) batch.push_back(reader.ReadLine(line, ++n));
    reader.DeserializeLevel(batch);
    reader.ProcessMap();
    // Destroying the entries and the scene is not part of loading, so it happens with the timer
    // stopped.
    state.PauseTiming();
    batch.clear();
    scene.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_LoadMap)->Unit(benchmark::kMillisecond);

// Prints the usual console report and also keeps each benchmark's time by name, for main to
// divide.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // Aggregate rows such as mean or median are passed over; if a name repeats, its last run wins.
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        times[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto parse = reporter.times.find("BM_ParseLinesWithJsonLibrary");
  auto load = reporter.times.find("BM_LoadMap");
  // A command-line filter can leave either benchmark out, and then no ratio is printed. Both times
  // are in milliseconds, so the units cancel: 300 against 200 prints 1.50.
  if (parse != reporter.times.end() && load != reporter.times.end() && parse->second > 0)
    std::printf("Map load / JSON parse alone: %.2f (aim: at most 2)\n",
                load->second / parse->second);
  benchmark::Shutdown();
  return 0;
}

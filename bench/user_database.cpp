// Costs on the server's main thread: checking a password at login, and
// saving and loading a whole account record.
#include <benchmark/benchmark.h>

#include "engine/crypto/PasswordDigest.h"
#include "server/Driver.h"
#include "tests/support/TempDir.h"

namespace {

using namespace qw;

// The digest is made once, before the loop, so the time per iteration is that of Verify alone, on
// a matching value.
void BM_PasswordCheck(benchmark::State& state) {
  std::string digest = engine::PasswordDigest::Make(123456789);
  for (auto _ : state) benchmark::DoNotOptimize(engine::PasswordDigest::Verify(123456789, digest));
}
BENCHMARK(BM_PasswordCheck)->Unit(benchmark::kMillisecond);

// Most of the record is one apartment of 40 entities, each with the single inventory pair {i, i},
// so entity 7 holds {7, 7}. The ID is fixed because BM_LoadUser looks it up.
User SampleUser() {
  User u;
  u.ID = "Alice";
  u.Character.Items = {{1, 1000}, {2, 1}, {3, 5}, {4, 12}};
  u.Character.Stats = {1, 0.5f, 0.25f, 1};
  ApartmentSave apt;
  for (int i = 0; i < 40; ++i) {
    ApartmentEntity e;
    e.Index = i;
    e.Inventory = {{i, i}};
    apt.Entities.push_back(e);
  }
  u.Character.Apartments = {apt};
  return u;
}

void BM_SaveUser(benchmark::State& state) {
  test::TempDir folder("qwbench");
  Driver db(nullptr, (folder.path / "users.db").string(), "");
  User u = SampleUser();
  // The same ID goes in every time, so the loop writes one user over and over.
  for (auto _ : state) benchmark::DoNotOptimize(db.Users->Upsert(u));
}
BENCHMARK(BM_SaveUser)->Unit(benchmark::kMicrosecond);

void BM_LoadUser(benchmark::State& state) {
  test::TempDir folder("qwbench");
  Driver db(nullptr, (folder.path / "users.db").string(), "");
  User u = SampleUser();
  // Stored before timing starts; otherwise the loop would look up a user that isn't there.
  db.Users->Upsert(u);
  for (auto _ : state) benchmark::DoNotOptimize(db.Users->FindById("Alice"));
}
BENCHMARK(BM_LoadUser)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

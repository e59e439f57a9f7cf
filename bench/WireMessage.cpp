// Encoding and decoding one full position-update message (the id byte and
// 42 records of entity ID, position and rotation) with the shared writer and
// reader and the message's definitions, against a plain memcpy of the same
// bytes. Prints the ratio; the aim is at most 4 times the memcpy. The same
// message field by field, and record by record as the client's handler
// reads it, for comparison.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/Buffers.h"
#include "foundation/messages/ToClient.h"

namespace {

using qw::Buffers;
using qw::ClPacket;
using qw::engine::Quaternion;
using Pose = qw::msg::cl::PoseRecord;
namespace msg = qw::msg;

constexpr int kRecords = 42;

// Bytes of one record: entity ID, position, rotation.
constexpr std::size_t kRecordSize = 4 + 12 + 16;
static_assert(Pose::kSize == kRecordSize);

// The entities' poses as a sender reads them.
struct Records {
  Pose poses[kRecords];
  Records() {
    for (int i = 0; i < kRecords; ++i)
      poses[i] = {1000 + i, {i * 1.5f, 2.0f, -i * 0.25f}, Quaternion::Euler(0, i * 8.0f, 0)};
  }
};

const Records& Data() {
  static Records r;
  return r;
}

// The run of records at once, through the definitions.
void Encode(const Records& r) {
  auto& w = Buffers::writer;
  msg::Encode(w, msg::cl::UpdateSmooth{});
  msg::AppendRun(w, std::span<const Pose>(r.poses));
}

// What a handler does with the message: the id, then each record into the
// state it updates.
void Decode(std::span<const std::uint8_t> packet, Pose* out) {
  Buffers::Receive(packet);
  auto& rd = Buffers::reader;
  if (rd.ReadClPacket() != ClPacket::UpdateSmooth) return;
  msg::ReadRun(rd, std::span<Pose>(out, kRecords));
}

// Field by field into room claimed once.
void EncodeFields(const Records& r) {
  auto& w = Buffers::writer;
  w.SeekZero();
  w.WriteClPacket(ClPacket::UpdateSmooth);
  qw::FieldWriter f = w.Claim(kRecords * kRecordSize);
  for (const Pose& p : r.poses) {
    f.WriteInt32(p.entityID);
    f.WriteVector3(p.position);
    f.WriteQuaternion(p.rotation);
  }
}

void DecodeFields(std::span<const std::uint8_t> packet, Pose* out) {
  Buffers::Receive(packet);
  auto& rd = Buffers::reader;
  if (rd.ReadClPacket() != ClPacket::UpdateSmooth) return;
  qw::FieldReader f = rd.Claim(kRecords * kRecordSize);
  for (int i = 0; i < kRecords; ++i) {
    f.ReadInt32(out[i].entityID);
    f.ReadVector3(out[i].position);
    f.ReadQuaternion(out[i].rotation);
  }
}

// One record at a time until the message ends, as the client's handler
// reads them.
void EncodeRecords(const Records& r) {
  auto& w = Buffers::writer;
  msg::Encode(w, msg::cl::UpdateSmooth{});
  for (const Pose& p : r.poses) msg::Append(w, p);
}

void DecodeRecords(std::span<const std::uint8_t> packet, Pose* out) {
  Buffers::Receive(packet);
  auto& rd = Buffers::reader;
  if (rd.ReadClPacket() != ClPacket::UpdateSmooth) return;
  for (int i = 0; rd.Remaining() > 0 && i < kRecords; ++i) msg::Read(rd, out[i]);
}

std::vector<std::uint8_t> EncodedMessage() {
  Encode(Data());
  auto m = Buffers::Message();
  return {m.begin(), m.end()};
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<std::uint8_t> src = EncodedMessage(), dst(src.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(src.data());
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(src.size()));
}
BENCHMARK(BM_Memcpy)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_Encode(benchmark::State& state) {
  const Records& r = Data();
  for (auto _ : state) {
    Encode(r);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Encode)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_Decode(benchmark::State& state) {
  std::vector<std::uint8_t> packet = EncodedMessage();
  Pose poses[kRecords];
  for (auto _ : state) {
    Decode(packet, poses);
    benchmark::DoNotOptimize(poses);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Decode)->Repetitions(9)->ReportAggregatesOnly(true);

// One message sent and received: encode, then copy into the receive buffer
// and decode.
template <void (*E)(const Records&), void (*D)(std::span<const std::uint8_t>, Pose*)>
void EncodeDecode(benchmark::State& state) {
  const Records& r = Data();
  Pose poses[kRecords];
  for (auto _ : state) {
    E(r);
    D(Buffers::Message(), poses);
    benchmark::DoNotOptimize(poses);
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(Buffers::writer.Position()) + " bytes");
}
void BM_EncodeDecode(benchmark::State& state) { EncodeDecode<&Encode, &Decode>(state); }
BENCHMARK(BM_EncodeDecode)->Repetitions(9)->ReportAggregatesOnly(true);
void BM_EncodeDecodeFieldByField(benchmark::State& state) {
  EncodeDecode<&EncodeFields, &DecodeFields>(state);
}
BENCHMARK(BM_EncodeDecodeFieldByField)->Repetitions(9)->ReportAggregatesOnly(true);
void BM_EncodeDecodeRecordByRecord(benchmark::State& state) {
  EncodeDecode<&EncodeRecords, &DecodeRecords>(state);
}
BENCHMARK(BM_EncodeDecodeRecordByRecord)->Repetitions(9)->ReportAggregatesOnly(true);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The median of the repetitions, steadier than one run on a busy machine.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        nsPerOp[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> nsPerOp;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.nsPerOp;
  if (t.contains("BM_Memcpy") && t.contains("BM_EncodeDecode") && t["BM_Memcpy"] > 0) {
    double ratio = t["BM_EncodeDecode"] / t["BM_Memcpy"];
    std::printf(
        "\nPosition-update message (%d records): encode + decode %.1f ns, memcpy %.1f ns, "
        "ratio %.2f (aim: at most 4)\n",
        kRecords, t["BM_EncodeDecode"], t["BM_Memcpy"], ratio);
    if (t.contains("BM_Encode") && t.contains("BM_Decode"))
      std::printf("  encode alone %.2fx, decode alone (with the receive copy) %.2fx\n",
                  t["BM_Encode"] / t["BM_Memcpy"], t["BM_Decode"] / t["BM_Memcpy"]);
    for (const char* other : {"BM_EncodeDecodeFieldByField", "BM_EncodeDecodeRecordByRecord"})
      if (t.contains(other))
        std::printf("  %s %.1f ns, %.2fx\n", other + 3, t[other], t[other] / t["BM_Memcpy"]);
  }
  benchmark::Shutdown();
  return 0;
}

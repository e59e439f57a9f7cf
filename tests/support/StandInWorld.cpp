/*
 * Lists and checks map files, keeps a skin list to look names up in, and opens the network host.
 * ReadLevel starts a routine on its owner that lets a frame pass, checks the file and then calls
 * either the success or the failure callback. BuildClientMapData leaves the data empty and its
 * hash in step with it. The host stays owned here, so pointers handed out by StartHost are
 * borrowed.
 */
#include "tests/support/StandInWorld.h"

#include <algorithm>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/io/Files.h"
#include "engine/io/Json.h"
#include "engine/log/Log.h"
#include "foundation/Paths.h"
#include "foundation/Util.h"

namespace qw {

namespace {

// Map lines are JSON objects; the first bad line names the reason.
std::optional<std::string> CheckMapLines(const std::filesystem::path& file) {
  auto text = engine::ReadFile(file);
  if (!text) return file.string() + ": the map file could not be read";
  std::istringstream in(*text);
  std::string line;
  // Blank lines count too, so a bad line after one blank line is reported as ":2:", matching what
  // an editor shows.
  for (int number = 1; std::getline(in, line); ++number) {
    // getline keeps the '\r' of a CRLF ending; left in place, it would make a blank line look like
    // bad JSON.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    // With exceptions off, bad text comes back as a discarded value; an array or a number does
    // parse and needs the object check.
    const engine::Json j = engine::Json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object())
      return file.string() + ":" + std::to_string(number) + ": a map line must be one JSON object";
  }
  return std::nullopt;
}

// The path and the callbacks are taken by value because the coroutine outlives the call that made
// it; references could dangle after the first wait.
engine::Routine ReadAfterAFrame(std::filesystem::path file, std::function<void()> done,
                                std::function<void(const std::string&)> failed) {
  co_await engine::NextFrame{};
  if (auto error = CheckMapLines(file)) {
    failed(*error);
    co_return;
  }
  done();
}

}  // namespace

StandInWorld::StandInWorld() : version_("0.1.0") {}
StandInWorld::~StandInWorld() = default;

std::vector<std::filesystem::path> StandInWorld::MapFiles() const {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // With the error code given, a folder that can't be opened yields an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(Paths::absoluteMapsPath, ec))
    if (entry.is_regular_file(ec) && entry.path().extension() == Paths::mapExtension)
      files.push_back(entry.path());
  // Directory order is unspecified, so sorting makes the list repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

void StandInWorld::ReadLevel(engine::Component& owner, const std::filesystem::path& file,
                             std::function<void()> done,
                             std::function<void(const std::string&)> failed) {
  owner.StartRoutine(ReadAfterAFrame(file, std::move(done), std::move(failed)));
}

bool StandInWorld::BuildClientMapData() {
  // Nothing is placed, so nothing travels.
  Buffers::writer.SeekZero();
  mapData.clear();
  mapHash = Util::GetChecksum(std::span<const std::uint8_t>(mapData));
  return true;
}

std::optional<std::string> StandInWorld::PlayerTemplateName(int templateIndex) const {
  for (const auto& name : skins)
    if (Util::GetPrefabIndex(name) == templateIndex) return name;
  return std::nullopt;
}

engine::NetHost* StandInWorld::StartHost(int peers, std::uint16_t port,
                                         const std::string& hostName) {
  engine::HostSettings s;
  // Raised to at least 1 before the cast: -1 would otherwise become a huge unsigned count.
  s.peerCount = static_cast<std::size_t>(std::max(peers, 1));
  s.bind = true;
  s.bindAddress = hostName;
  s.port = port;
  host_ = engine::CreateEnetHost(s);
  if (!host_->IsSet()) {
    engine::Log::Error("[MGR] Could not open the host on port {}: {}", port, host_->Error());
    // Dropped only after its error is logged; from here both the result and Host() are null.
    host_.reset();
  }
  return host_.get();
}

}  // namespace qw

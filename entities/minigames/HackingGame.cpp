/*
 * Runs the server's side of a search for hidden points. The constructor derives the bug and probe
 * counts from the difficulty, and the start scatters the bugs before the base class opens the game
 * to moves. Probes and marks are both measured against the same bug list, and each bug remembers
 * the probes it was nearest to, so that a correct mark can report them. A loss takes its own path
 * to the shared ending.
 */
#include "entities/minigames/HackingGame.h"

#include <cmath>
#include <utility>

#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "foundation/Buffers.h"
#include "foundation/messages/ToClientMinigames.h"

namespace qw {

namespace {

float SqrDistance(engine::Vector2 a, engine::Vector2 b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

}  // namespace

HackingGame::HackingGame(ShPlayer* player_, std::int32_t targetID_, std::string menuID_,
                         std::string optionID_, float difficulty_)
    : Minigame(player_, targetID_, std::move(menuID_), std::move(optionID_), difficulty_) {
  const float d = Difficulty();
  // At difficulty 0.5 this gives 4 + 26 * 0.5 = 17 bugs and 3.5 * 17 = 59.5, rounded up to 60
  // probes. The hardest game has 30 bugs and 105 probes, which still fits the one-byte probe
  // number.
  bugsLeft = static_cast<int>(std::ceil(minBugCount + (maxBugCount - minBugCount) * d));
  probesLeft = static_cast<int>(std::ceil(3.5f * static_cast<float>(bugsLeft)));
}

void HackingGame::StartServerside() {
  bugs.clear();
  bugs.reserve(static_cast<std::size_t>(bugsLeft));
  for (int i = 0; i < bugsLeft; ++i) {
    engine::Vector2 at;
    bool crowded = true;
    // Draws again until the spot is clear of the bugs already placed. The spacing is twice
    // hitDistance, so one mark can't reach two bugs. Even 29 placed bugs block under a tenth of
    // the square, so redraws stay few.
    while (crowded) {
      at = {minigame::RandomUnit(), minigame::RandomUnit()};
      crowded = false;
      for (const auto& bug : bugs) crowded |= SqrDistance(bug->location, at) <= sqrSeparation;
    }
    auto bug = std::make_unique<HackingBug>();
    bug->location = at;
    bugs.push_back(std::move(bug));
  }
  Minigame::StartServerside();
}

void HackingGame::PlaceProbe(engine::Vector2 location) {
  if (!gameActive || probesLeft <= 0 || bugs.empty()) return;
  HackingBug* nearest = nullptr;
  float best = 0;
  for (const auto& bug : bugs) {
    const float d = std::sqrt(SqrDistance(bug->location, location));
    if (!nearest || d < best) {
      nearest = bug.get();
      best = d;
    }
  }
  // Found bugs count here too: a probe on top of one loses the game.
  if (best <= hitDistance) return GameOver(false);

  auto probe = std::make_unique<HackingProbe>();
  probe->location = location;
  probe->bug = nearest;
  probe->probeID = ++probeID;
  // The bug keeps a plain pointer, valid because the probes vector owns each probe on the heap and
  // may grow without moving it.
  nearest->detectingProbes.push_back(probe.get());
  probes.push_back(std::move(probe));
  --probesLeft;
  if (ShPlayer* p = player.Get(); p && p->svEntity)
    p->svEntity->Send(SvSendType::Self, Channel::Reliable,
                      msg::cl::HackingProbe{location, best, nearest->discovered, probeID});
}

void HackingGame::PlaceMark(engine::Vector2 location) {
  if (!gameActive) return;
  std::vector<std::uint8_t> found;
  bool marked = false;
  for (const auto& bug : bugs) {
    // Written so that a location that is not a number reaches no bug.
    if (!(std::sqrt(SqrDistance(bug->location, location)) <= hitDistance)) continue;
    // A bug found before: the mark costs nothing and shows nothing new.
    if (bug->discovered) {
      marked = true;
      break;
    }
    for (const HackingProbe* probe : bug->detectingProbes) found.push_back(probe->probeID);
    bug->discovered = true;
    marked = true;
    if (--bugsLeft <= 0) GameOver(true);
  }
  if (!marked) return GameOver(false);
  if (ShPlayer* p = player.Get(); p && p->svEntity)
    p->svEntity->Send(SvSendType::Self, Channel::Reliable,
                      msg::cl::HackingMark{location, msg::Bytes(found)});
}

void HackingGame::GameOver(bool successful) {
  if (successful) return Minigame::GameOver(true);
  if (ShPlayer* p = player.Get(); p && p->svEntity) {
    MyWriter& w = Buffers::writer;
    // The result and the missed bugs are gathered in the shared writer and sent together, so
    // nothing else may write to it before the Send.
    msg::Encode(w, msg::cl::MinigameOver{false});
    for (const auto& bug : bugs)
      if (!bug->discovered) msg::Append(w, msg::cl::BugLocation{bug->location});
    p->svEntity->Send(SvSendType::Self, Channel::Reliable);
  }
  // Goes straight to Finished, since the base GameOver would send the result a second time.
  Finished(false);
}

}  // namespace qw

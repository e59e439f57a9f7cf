// The client map stream: the map's records in the message encoding, back to
// back, with no count, separators or lengths. The server builds it once
// after reading the map file (Build: objects that do not travel, entities
// among them, move behind the streamed ones of their place first, so the
// streamed objects hold sibling indices 0, 1, 2, ... on both sides) and
// names it by its MD5. A client rebuilds the world from it (BuildMap), a
// slice at a time, with a reader of its own bounded by the stream, so a
// large map loads in linear time. Records carry no length, so a template
// the client does not have ends the build with an error instead of
// misreading the records after it. Called by the server core after the map
// is read and by the client core once the stream has arrived.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/time/Routine.h"
#include "world/MapReader.h"
#include "world/MapScene.h"
#include "world/Parameters.h"

namespace qw {

class ClientMapStream {
 public:
  // The stream must fit the process-wide message buffers.
  static constexpr int64_t kMaxStreamBytes = 8388608;
  static constexpr int kSliceMilliseconds = 25;

  // Server: orders each place (non-streamed objects last), writes the
  // stream into w and copies it to the scene's mapData with its MD5 in
  // mapHash. The enabled navigation modifiers on each plain prop and its
  // descendants are turned off and listed in the scene's
  // disabledNavModifiers (the server turns them on again after its mesh);
  // they are not part of the stream. False, with a "[SM]" log line and no
  // stream, when the map does not fit kMaxStreamBytes.
  static bool Build(MapScene& scene, RecordWriter& w);
  // The stream's name: MD5 as 32 lower-case hex digits.
  static std::string Hash(std::span<const uint8_t> stream);

  // Client: builds the world from the scene's mapData, runs ProcessMap and
  // then the completion. A truncated stream, a template this client does
  // not have or a place index out of range logs a "[CLIENT]" line and runs
  // onError instead. Start it from a component.
  static engine::Routine BuildMap(MapScene& scene, MapReader& reader,
                                  std::function<void()> completion,
                                  std::function<void(const std::string&)> onError = {});
};

}  // namespace qw

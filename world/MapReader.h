// Reads a map file (".qwm", one JSON record a line) into the places of a
// scene, a slice at a time so the frame loop keeps running, then resolves
// the records' cross-references (ProcessMap). Each line is read as the
// record of its template's kind (RecordKinds); a line whose template is not
// registered becomes a "NullObject" in its slot, and a line whose template
// names a class that is not built yet becomes a holder of the line
// (KeptRecord), so every line keeps its sibling index and is saved again.
// A malformed line, or one whose place index is out of range, ends the
// read with an error naming the line, and the completion is not run.
// Owned by the scene manager (the server's start-up and the builder's open
// command start ReadLevel). Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/io/FastJson.h"
#include "engine/io/Json.h"
#include "engine/time/Routine.h"
#include "world/MapScene.h"
#include "world/Parameters.h"
#include "world/RecordKinds.h"

namespace qw {

// A map line that cannot be read; the text names the line and the reason.
class MapError : public std::runtime_error {
 public:
  MapError(int lineNumber, const std::string& reason);
  int lineNumber() const { return lineNumber_; }
  const std::string& reason() const { return reason_; }

 private:
  int lineNumber_;
  std::string reason_;
};

class MapReader {
 public:
  // A slice of the read ends once more than this has passed on the engine's
  // real-time clock.
  static constexpr int kSliceMilliseconds = 25;
  // Records nest three levels; a line nested deeper is refused.
  static constexpr int kMaxNesting = 64;

  // A record with the line it came from: as a document when the line was
  // parsed into one, else as its text (which must outlive the entry's
  // placing), or neither for records made otherwise.
  struct Entry {
    std::unique_ptr<Parameters> record;
    engine::Json line;
    std::string_view text;
  };

  explicit MapReader(MapScene& scene) : scene_(scene) {}

  // The resumable read: reads the file, places its records a slice at a
  // time, runs ProcessMap, waits a frame and runs the completion. A file
  // that cannot be read, an empty file or a malformed line logs its line
  // and runs onError with that text instead. Start it from a component.
  engine::Routine ReadLevel(std::filesystem::path path, std::function<void()> completion,
                            std::function<void(const std::string&)> onError = {});
  // Reads one line into a record of its template's kind. Throws MapError.
  Entry ReadLine(std::string_view text, int lineNumber);
  // Places records in order under their places.
  void DeserializeLevel(std::vector<Entry>& records);
  void DeserializeLevel(std::vector<std::unique_ptr<Parameters>>& records);
  // Runs and empties the deferred cross-references, recomputes the bounds.
  void ProcessMap();

  // The kind of a template's records, looked up once per template.
  const RecordKind& KindOf(int32_t index);
  // Forgets the kinds looked up (the registry changed: asset packs).
  void ForgetKinds() { kinds_.clear(); }

 private:
  // ReadLine through the fast reader: false, with nothing read, when it
  // refuses the text (ReadLine then parses it as a document, which names
  // the fault).
  bool ReadFast(std::string_view text, int lineNumber, Entry& entry);
  // The record of the line's index, read from the line.
  template <class Line>
  void ReadRecord(const Line& line, int lineNumber, Entry& entry);
  void Place(Entry& entry);
  engine::GameObject* Hold(engine::GameObject* object, Entry& entry, const RecordKind& kind,
                           bool placeholder);

  MapScene& scene_;
  std::unordered_map<int32_t, const RecordKind*> kinds_;
  engine::FastJsonParser fast_;
};

}  // namespace qw

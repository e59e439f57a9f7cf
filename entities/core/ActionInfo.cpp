/*
 * Keeps one shared table of labels per action kind and deals them out as actions are constructed.
 * Loading replaces the whole table; the constructor taking a kind then copies the label at that
 * kind's counter and advances it, so the order of construction decides who gets which label.
 * Actions built before a load get the fixed label and keep it.
 */
#include "entities/core/ActionInfo.h"

#include "engine/io/Files.h"
#include "engine/io/Json.h"
#include "engine/log/Log.h"
#include "engine/reflect/Fields.h"

namespace qw {

std::optional<std::array<ActionInfo::ActionableButtons, kButtonIndexCount>> ActionInfo::buttons;

namespace {

// Limits the warning to one per kind until the next successful load.
bool warnedMissing[kButtonIndexCount] = {};

}  // namespace

bool ActionInfo::LoadButtonsFromText(const std::string& text) {
  try {
    const engine::Json j = engine::ParseJson(text, "translations.json");
    if (!j.is_array()) throw std::runtime_error("expected an array of action kinds");
    if (j.size() != kButtonIndexCount)
      throw std::runtime_error("expected " + std::to_string(kButtonIndexCount) +
                               " action kinds, found " + std::to_string(j.size()));
    // Filled aside and moved into buttons only once every kind has parsed, so a throw midway
    // leaves the earlier table and its counters untouched.
    std::array<ActionableButtons, kButtonIndexCount> loaded;
    // The position in the array is the kind, so the file's order matters; the size check above
    // keeps loaded[k] in range. An empty list is accepted here and handled by the constructor.
    for (size_t k = 0; k < j.size(); ++k) {
      const engine::Json& kind = j[k];
      if (!kind.is_object()) throw std::runtime_error("action kind " + std::to_string(k));
      auto it = kind.find("translations");
      if (it == kind.end() || !it->is_array())
        throw std::runtime_error("action kind " + std::to_string(k) + " has no \"translations\"");
      for (const engine::Json& label : *it) {
        Translation t;
        engine::FromJson(label, t);
        loaded[k].translations.push_back(Translation::FromLanguages(t));
      }
    }
    buttons = std::move(loaded);
    for (bool& w : warnedMissing) w = false;
    return true;
  } catch (const std::exception& e) {
    engine::Log::Error("[CLIENT] Translations parsing error: {0}", e.what());
    return false;
  }
}

bool ActionInfo::LoadButtons(const std::string& path) {
  const std::optional<std::string> text = engine::ReadFile(path);
  if (!text) {
    engine::Log::Error("[CLIENT] Translations parsing error: cannot read {0}", path);
    return false;
  }
  return LoadButtonsFromText(*text);
}

ActionInfo::ActionInfo(ButtonIndex kind, MyCallbackReturnBool test, MyCallback<> action)
    : TestMethod(std::move(test)), ActionMethod(std::move(action)) {
  const int k = static_cast<int>(kind);
  ActionableButtons* b =
      buttons && k >= 0 && k < kButtonIndexCount ? &(*buttons)[static_cast<size_t>(k)] : nullptr;
  if (!b || b->translations.empty()) {
    // No labels for the kind (or no file): a fixed label rather than none.
    translation = Translation(kMissingLabel);
    // The range is tested again because b is also null for a kind outside the table, which must
    // not index warnedMissing; such a kind gets the label without a warning.
    if (k >= 0 && k < kButtonIndexCount && !warnedMissing[k]) {
      warnedMissing[k] = true;
      engine::Log::Warn("[CLIENT] No action labels of kind {0}", k);
    }
    return;
  }
  const size_t n = b->translations.size();
  // count is a public field, so it is brought back into range before indexing.
  if (b->count < 0 || static_cast<size_t>(b->count) >= n) b->count = 0;
  translation = b->translations[static_cast<size_t>(b->count)];
  // Wraps round: with three labels, count 2 hands out the last and (2 + 1) % 3 returns to 0.
  b->count = static_cast<int>((static_cast<size_t>(b->count) + 1) % n);
}

ActionInfo::ActionInfo(std::string text, MyCallbackReturnBool test, MyCallback<> action)
    : translation(std::move(text)), TestMethod(std::move(test)), ActionMethod(std::move(action)) {}

}  // namespace qw

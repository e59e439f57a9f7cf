// One entry of an action menu: its label, the test that decides whether it
// shows (none: always) and what choosing it does; and the label lists of
// "translations.json", one per action kind. Each action made by kind takes
// the next label of its kind, so a list that holds exactly the labels one
// refresh makes, in order, gives every action its own label on every
// entity. Main thread only, on a client.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Enums.h"
#include "foundation/MyCallback.h"
#include "foundation/Translation.h"

namespace qw {

class ActionInfo {
 public:
  struct ActionableButtons {
    int count = 0;  // index of the next label to hand out
    std::vector<Translation> translations;
  };

  // The label of an action of a kind that has no labels.
  static inline const std::string kMissingLabel = "Action";

  // Absent until the file is loaded.
  static std::optional<std::array<ActionableButtons, kButtonIndexCount>> buttons;

  // Reads the label lists from the file (Paths::translationsFile by
  // default); on failure logs "[CLIENT] Translations parsing error: " with
  // the error and leaves buttons unset. Every counter starts at 0.
  static bool LoadButtons(const std::string& path);
  static bool LoadButtonsFromText(const std::string& text);
  static void ResetButtons() { buttons.reset(); }

  // The next label of the kind; a kind without labels gets kMissingLabel.
  ActionInfo(ButtonIndex kind, MyCallbackReturnBool test, MyCallback<> action);
  // A fixed label.
  ActionInfo(std::string text, MyCallbackReturnBool test, MyCallback<> action);

  Translation translation;
  MyCallbackReturnBool TestMethod;  // empty: always shown
  MyCallback<> ActionMethod;

  bool Shown() const { return !TestMethod || TestMethod(); }
};

}  // namespace qw

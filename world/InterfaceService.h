// What the scene manager calls of the client interface: the loading window,
// the pointer and the typing test. The client interface registers one with
// SceneManager::SetInterfaceService; without one (a dedicated server, most
// tests) there is no window and nobody is typing. Main thread only.
#pragma once

#include <memory>

#include "engine/core/GameObject.h"

namespace qw {

class LoadingWindow {
 public:
  virtual ~LoadingWindow() = default;
  // Sets the progress bar to the fraction (SceneManager::LoadedFraction).
  virtual void Refresh(float fraction) = 0;
  // Unlocks the pointer and closes the window.
  virtual void Destroy() = 0;
};

class InterfaceService {
 public:
  virtual ~InterfaceService() = default;
  // Makes the loading window from its template under the interface root.
  virtual std::unique_ptr<LoadingWindow> CreateLoadingWindow(engine::GameObject* uiRect) = 0;
  // Makes the pointer visible and unlocked.
  virtual void UnlockCursor() = 0;
  // True when the selected element carries a text input field.
  virtual bool IsTextFieldSelected() const = 0;
};

}  // namespace qw

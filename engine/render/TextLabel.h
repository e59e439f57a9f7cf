// A line of text shown where its object stands, facing the camera (a map
// marker's name). The client's interface draws the labels of active
// objects; a server strips them with the other presentation parts. The
// live labels are listed from Awake to OnDestroy, so the drawer needs no
// walk of the scene. Main thread only.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/PresentationComponent.h"
#include "engine/math/Color.h"

namespace qw::engine {

class TextLabel final : public PresentationComponent {
 public:
  std::string text;
  Color color = Color::White();

  template <class V>
  void VisitFields(V& v) {
    v("text", text);
  }

  static const std::vector<TextLabel*>& All() { return Live(); }

  void Awake() override { Live().push_back(this); }
  void OnDestroy() override { std::erase(Live(), this); }

 private:
  static std::vector<TextLabel*>& Live() {
    static std::vector<TextLabel*> live;
    return live;
  }
};

}  // namespace qw::engine

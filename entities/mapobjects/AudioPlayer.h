// A placed sound source. Its clip and play settings come from the
// template, its distances and volume from the map record; the world
// builder outlines its audible range. On a client a source that plays on
// awake sounds while the object is active (once, or looping). Main thread
// only.
#pragma once

#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/math/Bounds.h"
#include "world/Serialized.h"

namespace qw {

class AudioPlayer : public Serialized {
 public:
  engine::Handle<engine::AudioSource> audioSource;
  // The builder's outline of the audible range, while it highlights.
  engine::Handle<engine::Component> rangeHighlight;

  // A box centred on the object's origin whose edge on every axis is the
  // source's maximum distance.
  engine::Bounds AudioBounds() const;
  void UpdateBounds();
  void BoundsHighlightAdd() override;
  void BoundsHighlightRemove() override;
  std::unique_ptr<qw::Parameters> Parameters() const override;
  void ApplyParameters(const qw::Parameters& record, MapScene& scene) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Play();
  void Stop();

  bool startRan_ = false;
  int voice_ = 0;
};

}  // namespace qw

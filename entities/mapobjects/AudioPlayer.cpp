/*
 * Keeps one sound going for a placed audio source and its range outline in step with the source's
 * distance. voice_ holds the number of the sound, 0 meaning none, so Play does nothing while one
 * is held and Stop can be repeated. Start makes the first Play and later enables play again; a map
 * record copies in new settings, redraws the outline and restarts a sounding voice.
 */
#include "entities/mapobjects/AudioPlayer.h"

#include "entities/core/ItemClientService.h"
#include "foundation/SceneObjectUtil.h"
#include "world/Parameters.h"

namespace qw {

void AudioPlayer::Awake() {
  if (!audioSource) audioSource = Go()->GetComponent<engine::AudioSource>();
}

// The map record is applied between the object's making and its start.
void AudioPlayer::Start() {
  startRan_ = true;
  Play();
}

void AudioPlayer::OnEnable() {
  // An enable that comes before Start is skipped, so nothing sounds with the template's settings
  // before the record is applied.
  if (startRan_) Play();
}

void AudioPlayer::OnDisable() { Stop(); }

void AudioPlayer::Play() {
  const engine::AudioSource* s = audioSource.Get();
  ItemClientService* out = ItemClientService::Current();
  if (voice_ == 0 && s && s->enabled() && s->playOnAwake && out) voice_ = out->PlaySound(*s);
}

void AudioPlayer::Stop() {
  if (ItemClientService* out = ItemClientService::Current(); out && voice_ != 0)
    out->StopSound(voice_);
  // Cleared even without a service to tell, since Play refuses to start while this is not 0.
  voice_ = 0;
}

engine::Bounds AudioPlayer::AudioBounds() const {
  const float edge = audioSource ? audioSource->maxDistance : 0;
  return engine::Bounds(MainT()->position(), {edge, edge, edge});
}

void AudioPlayer::UpdateBounds() {
  if (!rangeHighlight) return;
  // The builder rebuilds an outline by making it again.
  Util::BoundsHighlightRemove(Go());
  rangeHighlight = Util::BoundsHighlightAdd(Go(), AudioBounds());
}

void AudioPlayer::BoundsHighlightAdd() {
  Serialized::BoundsHighlightAdd();
  rangeHighlight = Util::BoundsHighlightAdd(Go(), AudioBounds());
}

void AudioPlayer::BoundsHighlightRemove() {
  Serialized::BoundsHighlightRemove();
  // With the handle empty, UpdateBounds draws no outline until highlighting begins again.
  rangeHighlight.Reset();
}

std::unique_ptr<qw::Parameters> AudioPlayer::Parameters() const {
  auto p = std::make_unique<AudioPlayerParameters>(*Go());
  if (const engine::AudioSource* s = audioSource.Get()) {
    p->maxDistance = s->maxDistance;
    p->minDistance = s->minDistance;
    p->volume = s->volume;
  }
  return p;
}

void AudioPlayer::ApplyParameters(const qw::Parameters& record, MapScene&) {
  auto* r = dynamic_cast<const AudioPlayerParameters*>(&record);
  // The handle may still be empty if Awake has not filled it.
  engine::AudioSource* s =
      audioSource ? audioSource.Get() : Go()->GetComponent<engine::AudioSource>();
  if (!r || !s) return;
  audioSource = s;
  s->maxDistance = r->maxDistance;
  s->minDistance = r->minDistance;
  s->volume = r->volume;
  UpdateBounds();
  // A sounding source takes the new settings.
  if (voice_ != 0) {
    Stop();
    Play();
  }
}

}  // namespace qw

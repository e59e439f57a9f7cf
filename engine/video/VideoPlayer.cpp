/*
 * Plays one link by moving a clock and taking from the stream whatever that clock makes due. Play
 * opens or rewinds the stream; Advance waits until it is ready, then moves the clock, swaps in the
 * due picture and tops up the sound. The clock runs on through loops, and only time() folds it
 * into the length.
 */
#include "engine/video/VideoPlayer.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

namespace qw::engine {

namespace {
// The sound is kept this far ahead of what plays, s.
constexpr float kSoundAhead = 0.25f;
}  // namespace

void VideoPlayer::Play() {
  // A stream still opening the same link is kept and not sought, as it will begin at the start
  // anyway.
  if (!stream_ || openedUrl_ != url || stream_->state() == VideoStream::State::Failed) {
    sound_.reset();
    stream_.reset();
    prepared_ = false;
    error_.clear();
    VideoStream::Options o;
    if (RenderTexture* t = targetTexture.get(); t && t->width() > 0 && t->height() > 0) {
      o.width = t->width();
      o.height = t->height();
    }
    o.protocols = protocols;
    openedUrl_ = url;
    stream_ = std::make_unique<VideoStream>(url, o);
  } else if (prepared_) {
    stream_->Seek(0);
    if (sound_) sound_->Clear();
  }
  clock_ = 0;
  playing_ = true;
}

void VideoPlayer::Stop() {
  playing_ = false;
  prepared_ = false;
  clock_ = 0;
  sound_.reset();
  // The stream's destructor joins its worker thread.
  stream_.reset();
  openedUrl_.clear();
}

double VideoPlayer::length() const { return prepared_ && stream_ ? stream_->length() : 0; }

double VideoPlayer::time() const {
  const double l = length();
  return l > 0 ? std::fmod(clock_, l) : clock_;
}

void VideoPlayer::SetTime(double seconds) {
  if (!prepared_ || !std::isfinite(seconds)) return;
  const double l = length();
  // fmod keeps the sign of its first argument, hence the second round: with length 10, -3 gives
  // -3, then 7.
  clock_ = l > 0 ? std::fmod(std::fmod(seconds, l) + l, l) : std::max(0.0, seconds);
  stream_->Seek(clock_);
  if (sound_) sound_->Clear();
}

void VideoPlayer::Update() { Advance(Time::Get().unscaledDeltaTime()); }

void VideoPlayer::Advance(double seconds) {
  if (!playing_ || !stream_) return;
  if (!prepared_) {
    switch (stream_->state()) {
      case VideoStream::State::Opening:
        return;
      case VideoStream::State::Failed:
        error_ = stream_->error();
        Log::Warn("[VIDEO] Cannot play {0}: {1}", url, error_);
        playing_ = false;
        return;
      case VideoStream::State::Ready:
        prepared_ = true;
        // Set before the callback, so that a SetTime made there is kept.
        clock_ = 0;
        if (prepareCompleted) prepareCompleted();
        // The callback may have stopped or moved it.
        if (!playing_ || !stream_) return;
        break;
    }
  } else if (std::isfinite(seconds) && seconds > 0) {
    clock_ += seconds;
  }
  // Takes the unfolded clock, because the stream's times also grow over loops: 12 s into a 10 s
  // video the due picture is stamped about 12, not 2.
  if (stream_->TakePicture(clock_, scratch_) && targetTexture)
    targetTexture->texture->SwapPicture(scratch_);
  FeedSound();
}

void VideoPlayer::FeedSound() {
  const AudioSource* source = audioSource.Get();
  const int rate = stream_->audioRate();
  if (!source || !audioOutput || rate <= 0) return;
  if (!sound_) sound_ = audioOutput->CreateStream(rate);
  if (!sound_) return;
  sound_->SetPosition(source->transform()->position());
  sound_->SetDistances(source->minDistance, source->maxDistance);
  // A disabled source is silenced but still fed, so the sound keeps its place.
  sound_->SetVolume(source->enabled() ? source->volume : 0);
  // Bounded, so a slow frame does not queue seconds of sound at once.
  for (int i = 0; i < 4 && sound_->queuedSeconds() < kSoundAhead; ++i) {
    pcm_.clear();
    // A tenth of a second a turn, 4800 samples at 48000 Hz, so one call queues at most 0.4 s.
    stream_->TakeAudio(pcm_, static_cast<size_t>(rate) / 10);
    if (pcm_.empty()) break;
    sound_->Queue(pcm_);
  }
}

}  // namespace qw::engine

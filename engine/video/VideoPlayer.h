// A video shown on a picture: the player of one link. Told to play, it
// opens the link (on the stream's own thread), calls prepareCompleted once
// the link is open, and then each frame moves its clock on by the frame's
// unscaled time and puts the due picture into its target texture. The
// sound of the first track plays through audioOutput with the settings of
// audioSource (where it stands, its volume and distances); without either
// the video is mute. Looping: past the end it starts again. A server
// strips it like any display-only part. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/PresentationComponent.h"
#include "engine/render/RenderTexture.h"
#include "engine/video/VideoStream.h"

namespace qw::engine {

class VideoPlayer final : public PresentationComponent {
 public:
  // The link Play opens.
  std::string url;
  // Receives the pictures, at its size; none: pictures are dropped.
  std::shared_ptr<RenderTexture> targetTexture;
  Handle<AudioSource> audioSource;
  AudioOutput* audioOutput = nullptr;
  // Runs once a link Play opened is ready (its length known).
  std::function<void()> prepareCompleted;
  // The links' protocols it opens (FFmpeg's names).
  std::string protocols = "http,https,tls,tcp";

  // Opens url (again, when it changed or the last one failed) and plays it
  // from the start.
  void Play();
  // Closes the link; the target keeps its last picture.
  void Stop();
  bool isPlaying() const { return playing_; }
  bool isPrepared() const { return prepared_; }
  // Seconds; 0 until prepared or when the link does not say.
  double length() const;
  // The playback position, within the length.
  double time() const;
  // Moves the playback position (prepared videos only).
  void SetTime(double seconds);
  // Why the last link failed to open; empty otherwise.
  const std::string& error() const { return error_; }

  // One frame's worth of playback; Update calls it with the frame's
  // unscaled time, tests with their own.
  void Advance(double seconds);

 protected:
  void Update() override;
  void OnDisable() override { Stop(); }
  void OnDestroy() override { Stop(); }

 private:
  void FeedSound();

  std::unique_ptr<VideoStream> stream_;
  std::unique_ptr<AudioStream> sound_;
  std::string openedUrl_;
  std::string error_;
  bool playing_ = false, prepared_ = false;
  double clock_ = 0;  // since the start, loops included
  Picture scratch_;
  std::vector<int16_t> pcm_;
};

}  // namespace qw::engine

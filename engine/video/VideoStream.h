// One video link decoded on a worker thread of its own (FFmpeg): the
// pictures scaled to a fixed size as RGBA, and the first sound track as
// 16-bit mono samples. Opening a link may block on the network, so it never
// runs on the main thread; the main thread polls and takes what is due.
// The stream loops: past the end it starts again, and the times it hands
// out keep growing (time since the last Seek's point plus that point).
// Only the links' protocols in Options::protocols are opened (a link comes
// from a server, which need not be trusted with the player's files).
// Any thread may call the public operations.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/Picture.h"

namespace qw::engine {

class VideoStream {
 public:
  struct Options {
    int width = 640, height = 360;  // the pictures' size
    // FFmpeg's protocol names, comma separated.
    std::string protocols = "http,https,tls,tcp";
    double timeoutSeconds = 10;  // a silent connection gives up
  };
  enum class State { Opening, Ready, Failed };

  VideoStream(std::string url, Options options);
  ~VideoStream();
  VideoStream(const VideoStream&) = delete;
  VideoStream& operator=(const VideoStream&) = delete;

  State state() const { return state_.load(); }
  // Why it failed; empty before.
  std::string error() const;
  // Once Ready: the length in seconds (0 when the link does not say), and
  // the sound track's rate (0: no sound).
  double length() const { return length_.load(); }
  int audioRate() const { return audioRate_.load(); }

  // Decodes from that point on; what was decoded before is dropped.
  void Seek(double seconds);
  // The newest picture due at time t (seconds as above), moved into out
  // (whose old pixels are kept for reuse); false when none newer than the
  // last one taken is due.
  bool TakePicture(double t, Picture& out);
  // Appends up to maxSamples of sound in order.
  void TakeAudio(std::vector<int16_t>& out, size_t maxSamples);

 private:
  struct Frame {
    Picture picture;
    double time = 0;
  };
  struct Decoder;
  void Run();
  bool Open(Decoder& d);
  // Reads and decodes one packet; false once nothing more comes.
  bool Step(Decoder& d);
  // The decoded frame into the queues, unless a seek came since.
  void KeepPicture(Decoder& d);
  void KeepSound(Decoder& d);
  // Moves the reading point and empties the decoders; false when the link
  // cannot move there.
  bool Rewind(Decoder& d, double seconds);
  void Fail(std::string why);
  // The queues have room for more.
  bool Room() const;
  static int Interrupt(void* self);

  const std::string url_;
  const Options options_;
  std::atomic<State> state_{State::Opening};
  std::atomic<double> length_{0};
  std::atomic<int> audioRate_{0};
  std::atomic<bool> stop_{false};

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::string error_;
  bool seekPending_ = false;
  // Counts seeks: what the worker decoded before the latest is dropped.
  int generation_ = 0;
  double seekTo_ = 0;
  std::deque<Frame> frames_;
  std::vector<Picture> spare_;
  std::deque<int16_t> audio_;
  std::thread worker_;
};

}  // namespace qw::engine

// Microphone capture into a looping recording: the platform's default
// microphone (OpenAL capture) writes into a one-second ring of float
// samples at the chosen rate, and the caller reads the write position and
// the ring, as a looping recording clip is read. Poll moves what the
// device captured into the ring; call it once a frame. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace qw::engine {

class Microphone {
 public:
  virtual ~Microphone() = default;
  // The default microphone's supported rates; 0 and 0 when any rate serves.
  static void DefaultRateRange(int& minRate, int& maxRate);
  // Starts the default microphone into a ring of seconds x rate samples;
  // null with the reason when there is none.
  static std::unique_ptr<Microphone> Start(int rate, int seconds, std::string& error);

  int rate() const { return rate_; }
  // The ring's next write position.
  int Position() const { return position_; }
  const std::vector<float>& clip() const { return clip_; }
  virtual void Poll() {}

 protected:
  Microphone(int rate, int seconds)
      : rate_(rate), clip_(static_cast<size_t>(rate) * static_cast<size_t>(seconds)) {}
  // Appends samples at the write position, wrapping at the ring's end.
  void Write(const float* samples, int count);

 private:
  int rate_;
  std::vector<float> clip_;
  int position_ = 0;
};

}  // namespace qw::engine

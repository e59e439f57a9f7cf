/*
 * Decodes a link on a worker thread and passes pictures and sound to callers through two queues
 * under one mutex. Run opens the link, then serves a pending seek or, while there is room, lets
 * Step read a packet, whose frames KeepPicture and KeepSound convert and queue. A generation
 * number, raised by Seek and copied by the worker when it serves that seek, tells stale frames
 * from current ones.
 */
#include "engine/video/VideoStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>

namespace qw::engine {

namespace {

constexpr size_t kFramesAhead = 8;
// Pixel buffers kept for reuse instead of a new allocation per picture; at 640 by 360 each is
// 921600 bytes.
constexpr size_t kSpareFrames = 8;
// Sound nobody takes is dropped from the front past this many seconds.
constexpr int kAudioSeconds = 4;
// A picture larger than this is not a video a screen shows.
constexpr int kMaxSide = 8192;

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Returns a decoder the caller must free, or null with the reason in why.
AVCodecContext* OpenDecoder(const AVStream* stream, std::string& why) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) {
    why = std::string("no decoder for ") + avcodec_get_name(stream->codecpar->codec_id);
    return nullptr;
  }
  AVCodecContext* c = avcodec_alloc_context3(codec);
  if (!c) {
    why = "out of memory";
    return nullptr;
  }
  int r = avcodec_parameters_to_context(c, stream->codecpar);
  if (r >= 0) {
    c->thread_count = 2;
    c->pkt_timebase = stream->time_base;
    r = avcodec_open2(c, codec, nullptr);
  }
  if (r < 0) {
    why = ErrorText(r);
    // This also sets c to null, so the return below reports the failure.
    avcodec_free_context(&c);
  }
  return c;
}

}  // namespace

// Lives on Run's stack and is touched by the worker alone, so its fields need no lock.
struct VideoStream::Decoder {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  int videoIndex = -1, audioIndex = -1;
  AVRational videoBase{1, 1}, audioBase{1, 1};
  SwsContext* scale = nullptr;
  SwrContext* resample = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  double startTime = 0;   // the link's first time stamp, s
  double loopOffset = 0;  // the loops passed since the last seek, s
  // The latest seek's target; sound that ends before it is dropped.
  double discardBefore = 0;
  double lastPicture = 0;
  int generation = 0;  // of the seek it decodes after
  std::vector<int16_t> pcm;

  // These calls all accept null, so a link that failed halfway through Open is released the same
  // way.
  ~Decoder() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&resample);
    sws_freeContext(scale);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&format);
  }
  // Time since the last seek's point, s (see the header).
  double TimeOf(int64_t stamp, AVRational base) const {
    // A stamp of 180000 in a 1/90000 base is 2 s; with a start time of 0.5 and one passed loop of
    // 10 s the result is 11.5.
    return static_cast<double>(stamp) * av_q2d(base) - startTime + loopOffset;
  }
};

VideoStream::VideoStream(std::string url, Options options)
    : url_(std::move(url)), options_(std::move(options)) {
  static std::once_flag quiet;
  // Failures reach the caller as error(); FFmpeg's own lines would only
  // repeat them on standard error.
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
  // Started in the body, once the members Run uses are built.
  worker_ = std::thread([this] { Run(); });
}

VideoStream::~VideoStream() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so the worker cannot check its wait condition, miss the notification and
    // sleep on until the timeout.
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

std::string VideoStream::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

// FFmpeg polls this during blocking operations; 1 makes them give up, which lets the destructor's
// join finish early.
int VideoStream::Interrupt(void* self) {
  return static_cast<VideoStream*>(self)->stop_.load() ? 1 : 0;
}

void VideoStream::Fail(std::string why) {
  {
    std::lock_guard lock(mutex_);
    error_ = std::move(why);
  }
  // Published after the text, so whoever sees Failed also finds the reason.
  state_ = State::Failed;
}

void VideoStream::Seek(double seconds) {
  {
    std::lock_guard lock(mutex_);
    seekPending_ = true;
    // The worker may be converting a frame without the lock at this moment; the new number makes
    // it discard the result instead of adding it to the emptied queues.
    ++generation_;
    seekTo_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    for (Frame& f : frames_)
      if (spare_.size() < kSpareFrames) spare_.push_back(std::move(f.picture));
    frames_.clear();
    audio_.clear();
  }
  wake_.notify_all();
}

bool VideoStream::TakePicture(double t, Picture& out) {
  bool got = false;
  {
    std::lock_guard lock(mutex_);
    // Overtaken pictures are skipped and their buffers recycled: with 1.00, 1.04 and 1.08 queued,
    // t = 1.05 hands out 1.04.
    while (!frames_.empty() && frames_.front().time <= t) {
      if (!out.rgba.empty() && spare_.size() < kSpareFrames) spare_.push_back(std::move(out));
      out = std::move(frames_.front().picture);
      frames_.pop_front();
      got = true;
    }
  }
  // Room has been made, so a worker waiting on a full queue can go on.
  if (got) wake_.notify_all();
  return got;
}

void VideoStream::TakeAudio(std::vector<int16_t>& out, size_t maxSamples) {
  std::lock_guard lock(mutex_);
  const size_t n = std::min(maxSamples, audio_.size());
  out.insert(out.end(), audio_.begin(), audio_.begin() + static_cast<std::ptrdiff_t>(n));
  audio_.erase(audio_.begin(), audio_.begin() + static_cast<std::ptrdiff_t>(n));
}

// Needs mutex_ held. Only pictures count; sound is capped in KeepSound, so a caller that takes
// none does not stall decoding. One Step may yield several pictures and pass the limit.
bool VideoStream::Room() const { return frames_.size() < kFramesAhead; }

bool VideoStream::Open(Decoder& d) {
  // Said here in plain words; FFmpeg would only answer "Invalid argument".
  const size_t colon = url_.find("://");
  const std::string scheme = colon == std::string::npos ? "" : url_.substr(0, colon);
  const std::string list = "," + options_.protocols + ",";
  // The commas on both sides make whole names match: "http" is not found in a list that holds only
  // "https".
  if (scheme.empty() || list.find("," + scheme + ",") == std::string::npos) {
    Fail("not a link of " + options_.protocols);
    return false;
  }
  d.format = avformat_alloc_context();
  if (!d.format || !d.packet || !d.frame) {
    Fail("out of memory");
    return false;
  }
  // Set before opening, since opening can already block.
  d.format->interrupt_callback = {&VideoStream::Interrupt, this};
  AVDictionary* opts = nullptr;
  av_dict_set(&opts, "protocol_whitelist", options_.protocols.c_str(), 0);
  // In microseconds: 10 s becomes 10000000.
  av_dict_set_int(&opts, "rw_timeout", static_cast<int64_t>(options_.timeoutSeconds * 1e6), 0);
  // On failure this frees the context and nulls d.format, so the destructor has nothing left to
  // close.
  int r = avformat_open_input(&d.format, url_.c_str(), nullptr, &opts);
  av_dict_free(&opts);
  if (r < 0) {
    Fail(ErrorText(r));
    return false;
  }
  if ((r = avformat_find_stream_info(d.format, nullptr)) < 0) {
    Fail(ErrorText(r));
    return false;
  }
  d.videoIndex = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (d.videoIndex < 0) {
    Fail("no picture track");
    return false;
  }
  const AVStream* vs = d.format->streams[d.videoIndex];
  if (vs->codecpar->width <= 0 || vs->codecpar->height <= 0 || vs->codecpar->width > kMaxSide ||
      vs->codecpar->height > kMaxSide) {
    Fail("picture size out of range");
    return false;
  }
  std::string why;
  if (!(d.video = OpenDecoder(vs, why))) {
    Fail(why);
    return false;
  }
  d.videoBase = vs->time_base;
  // The first sound track; a link whose sound cannot be decoded plays mute.
  for (unsigned i = 0; i < d.format->nb_streams; ++i) {
    const AVStream* s = d.format->streams[i];
    if (s->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    d.audio = OpenDecoder(s, why);
    if (d.audio && d.audio->sample_rate > 0 && d.audio->ch_layout.nb_channels > 0) {
      // A 96000 Hz track is resampled to 48000; 44100 stays as it is.
      const int rate = std::clamp(d.audio->sample_rate, 8000, 48000);
      AVChannelLayout mono;
      av_channel_layout_default(&mono, 1);
      if (swr_alloc_set_opts2(&d.resample, &mono, AV_SAMPLE_FMT_S16, rate, &d.audio->ch_layout,
                              d.audio->sample_fmt, d.audio->sample_rate, 0, nullptr) >= 0 &&
          swr_init(d.resample) >= 0) {
        d.audioIndex = static_cast<int>(i);
        d.audioBase = s->time_base;
        audioRate_ = rate;
      }
    }
    // With audioIndex still -1 no packet is taken for sound, and audioRate_ stays 0.
    if (d.audioIndex < 0) avcodec_free_context(&d.audio);
    break;
  }
  if (d.format->start_time != AV_NOPTS_VALUE)
    d.startTime = static_cast<double>(d.format->start_time) / AV_TIME_BASE;
  double length = 0;
  if (d.format->duration > 0)
    length = static_cast<double>(d.format->duration) / AV_TIME_BASE;
  else if (vs->duration > 0)
    length = static_cast<double>(vs->duration) * av_q2d(vs->time_base);
  // Length and rate are stored before Run publishes Ready, so a caller that sees Ready reads final
  // values.
  length_ = length;
  return true;
}

bool VideoStream::Step(Decoder& d) {
  const int r = av_read_frame(d.format, d.packet);
  // No data yet is not the end; any other error below is handled as the end.
  if (r == AVERROR(EAGAIN)) return true;
  const bool end = r < 0;
  // At the end the decoders give up what they still hold.
  AVCodecContext* target = nullptr;
  if (!end && d.packet->stream_index == d.videoIndex) target = d.video;
  if (!end && d.packet->stream_index == d.audioIndex) target = d.audio;
  for (AVCodecContext* c : {d.video, d.audio}) {
    if (!c || (!end && c != target)) continue;
    // A null packet makes the decoder drain its delayed frames. It then takes no more input until
    // Rewind flushes it.
    avcodec_send_packet(c, end ? nullptr : d.packet);
    while (!stop_ && avcodec_receive_frame(c, d.frame) == 0) {
      if (c == d.video)
        KeepPicture(d);
      else
        KeepSound(d);
      av_frame_unref(d.frame);
    }
  }
  if (!end) av_packet_unref(d.packet);
  return !end;
}

void VideoStream::KeepPicture(Decoder& d) {
  const int64_t stamp = d.frame->best_effort_timestamp;
  // A picture without a stamp is placed 1/30 s after the previous one.
  const double time =
      stamp == AV_NOPTS_VALUE ? d.lastPicture + 1.0 / 30 : d.TimeOf(stamp, d.videoBase);
  d.lastPicture = time;
  const int w = options_.width, h = options_.height;
  // Reuses the scaler while the frame's size and format stay the same, and rebuilds it when they
  // change.
  d.scale = sws_getCachedContext(d.scale, d.frame->width, d.frame->height,
                                 static_cast<AVPixelFormat>(d.frame->format), w, h, AV_PIX_FMT_RGBA,
                                 SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!d.scale || d.frame->width <= 0 || d.frame->height <= 0) return;
  Picture p;
  {
    // Locked only to fetch a buffer and later to queue it; the slow scaling between runs unlocked,
    // so callers are not held up.
    std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      p = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  p.width = w;
  p.height = h;
  p.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  uint8_t* planes[1] = {p.rgba.data()};
  const int strides[1] = {w * 4};
  sws_scale(d.scale, d.frame->data, d.frame->linesize, 0, d.frame->height, planes, strides);
  std::lock_guard lock(mutex_);
  // A seek may land before its target. Those early pictures are queued too, and TakePicture passes
  // over them as already due.
  if (d.generation == generation_)
    frames_.push_back({std::move(p), time});
  else if (spare_.size() < kSpareFrames)
    spare_.push_back(std::move(p));
}

void VideoStream::KeepSound(Decoder& d) {
  const int64_t stamp = d.frame->best_effort_timestamp;
  const double time = stamp == AV_NOPTS_VALUE ? d.discardBefore : d.TimeOf(stamp, d.audioBase);
  const double seconds = static_cast<double>(d.frame->nb_samples) / d.audio->sample_rate;
  // An upper bound that includes samples the resampler still holds; swr_convert returns the true
  // count.
  const int room = swr_get_out_samples(d.resample, d.frame->nb_samples);
  // After a seek to 5 s, a block from 4.95 to 4.97 is dropped, while one that straddles 5 is kept
  // whole.
  if (room <= 0 || time + seconds < d.discardBefore) return;
  d.pcm.resize(static_cast<size_t>(room));
  uint8_t* out[1] = {reinterpret_cast<uint8_t*>(d.pcm.data())};
  const int n =
      swr_convert(d.resample, out, room, const_cast<const uint8_t**>(d.frame->extended_data),
                  d.frame->nb_samples);
  std::lock_guard lock(mutex_);
  if (n > 0 && d.generation == generation_)
    audio_.insert(audio_.end(), d.pcm.begin(), d.pcm.begin() + n);
  const size_t cap = static_cast<size_t>(audioRate_.load()) * kAudioSeconds;
  // The oldest samples go first; at 48000 Hz the queue holds at most 192000.
  if (audio_.size() > cap)
    audio_.erase(audio_.begin(), audio_.begin() + static_cast<std::ptrdiff_t>(audio_.size() - cap));
}

bool VideoStream::Rewind(Decoder& d, double seconds) {
  // Stream index -1 below means stamps in AV_TIME_BASE units: 2.5 s with a start time of 0.5 gives
  // 3000000.
  const int64_t stamp = static_cast<int64_t>((seconds + d.startTime) * AV_TIME_BASE);
  // The target is also the upper limit, so reading resumes at or before it, not after.
  if (avformat_seek_file(d.format, -1, INT64_MIN, stamp, stamp, 0) < 0) return false;
  for (AVCodecContext* c : {d.video, d.audio})
    if (c) avcodec_flush_buffers(c);
  // Initialising again drops the samples held from before the jump.
  if (d.resample) swr_init(d.resample);
  return true;
}

void VideoStream::Run() {
  Decoder d;
  if (!Open(d)) return;
  state_ = State::Ready;
  bool ended = false;
  while (!stop_) {
    bool seek = false;
    double target = 0;
    {
      std::unique_lock lock(mutex_);
      // Sleeps while the queue is full or the link has ended; a seek or stop ends the wait in
      // either case.
      wake_.wait_for(lock, std::chrono::milliseconds(50),
                     [&] { return stop_ || seekPending_ || (!ended && Room()); });
      if (stop_) break;
      if (seekPending_) {
        seek = true;
        target = seekTo_;
        seekPending_ = false;
        // Copied under the same lock that clears the request, so a later seek stays pending and
        // makes this number stale.
        d.generation = generation_;
      } else if (ended || !Room()) {
        continue;
      }
    }
    if (seek) {
      Rewind(d, target);
      // Times count from the link's start again after a seek, whatever loops had passed.
      d.loopOffset = 0;
      d.discardBefore = target;
      // A seek also revives a link that had run out.
      ended = false;
      continue;
    }
    if (Step(d)) continue;
    // Past the end: round again, unless the link has no length to loop by.
    const double length = length_.load();
    if (stop_ || !(length > 0)) {
      ended = true;
      continue;
    }
    // Each round adds the length, so times keep growing: in a 10 s link, the picture at 0.04 of
    // the second round is stamped 10.04.
    if (Rewind(d, 0))
      d.loopOffset += length;
    else
      ended = true;
  }
}

}  // namespace qw::engine

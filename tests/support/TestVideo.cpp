/*
 * Makes small Matroska clips with FFmpeg, serves a folder of them over loopback HTTP and checks
 * what a player shows. Each picture is painted as RGB, converted to the encoder's format, encoded,
 * and passed as packets to the muxer through Writer. The order matters: encoders open before their
 * streams copy the parameters, the header precedes all packets, and both encoders are flushed
 * before the trailer.
 */
#include "tests/support/TestVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <httplib.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <thread>

#include "engine/render/Texture.h"
#include "engine/video/VideoPlayer.h"
#include "tests/support/WaitUntil.h"

namespace qw::test {

// Compares the centre pixel only, ignoring alpha. The tolerance of 40 per channel absorbs lossy
// coding: an expected 200 accepts 160 to 240. In a 6 by 4 picture the centre starts at byte (2 * 6
// + 3) * 4 = 60.
bool ShowsColour(const engine::Texture& texture, Rgb colour) {
  const engine::Picture& p = texture.picture();
  if (p.width == 0 || p.height == 0) return false;
  const size_t at = (static_cast<size_t>(p.height / 2) * static_cast<size_t>(p.width) +
                     static_cast<size_t>(p.width / 2)) *
                    4;
  for (size_t k = 0; k < 3; ++k)
    if (std::abs(int{p.rgba[at + k]} - int{colour[k]}) > 40) return false;
  return true;
}

bool AdvanceUntil(engine::VideoPlayer& player, const std::function<bool()>& done) {
  return WaitUntil(done, kWait, [&] { player.Advance(0); });
}

namespace {

// Holds the FFmpeg objects so that every early return in WriteTestVideo frees them. The two
// streams belong to the format context and are not freed separately.
struct Writer {
  AVFormatContext* out = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* vs = nullptr;
  AVStream* as = nullptr;
  AVPacket* packet = av_packet_alloc();
  ~Writer() {
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (out) {
      // Freeing the context does not close the file, so that comes first; pb is still null if the
      // file was never opened.
      if (out->pb) avio_closep(&out->pb);
      avformat_free_context(out);
    }
  }
  // Writes out the packets the encoder has ready; the loop ends when it wants more input or has
  // been flushed.
  bool Drain(AVCodecContext* c, AVStream* s) {
    while (avcodec_receive_packet(c, packet) == 0) {
      // Encoder and stream may count time in different units. At 10 fps, picture 3 becomes 300 in
      // a stream that counts milliseconds.
      av_packet_rescale_ts(packet, c->time_base, s->time_base);
      packet->stream_index = s->index;
      if (av_interleaved_write_frame(out, packet) < 0) return false;
    }
    return true;
  }
  // A null frame tells the encoder that input has ended, so Drain then gets the packets it held
  // back.
  bool Send(AVCodecContext* c, AVStream* s, const AVFrame* f) {
    return avcodec_send_frame(c, f) >= 0 && Drain(c, s);
  }
};

bool Fail(const char* why) {
  std::fprintf(stderr, "test video: %s\n", why);
  return false;
}

}  // namespace

bool WriteTestVideo(const std::filesystem::path& file, const TestVideoSpec& spec) {
  Writer w;
  const std::string name = file.string();
  if (avformat_alloc_output_context2(&w.out, nullptr, "matroska", name.c_str()) < 0)
    return Fail("no matroska muxer");
  const AVCodec* vc = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!vc) vc = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  if (!vc) return Fail("no picture encoder");
  w.video = avcodec_alloc_context3(vc);
  w.video->width = spec.width;
  w.video->height = spec.height;
  // One tick per picture, which lets the picture index serve as the timestamp below.
  w.video->time_base = {1, spec.fps};
  w.video->framerate = {spec.fps, 1};
  w.video->gop_size = spec.fps / 2;  // keys every half second: seeks land close
  w.video->pix_fmt = vc->id == AV_CODEC_ID_MJPEG ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
  w.video->bit_rate = 400000;
  // Some containers keep codec headers in one place instead of in the packets; the flag works only
  // if set before the encoder opens.
  if (w.out->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(w.video, vc, nullptr) < 0) return Fail("picture encoder does not open");
  w.vs = avformat_new_stream(w.out, nullptr);
  avcodec_parameters_from_context(w.vs->codecpar, w.video);
  w.vs->time_base = w.video->time_base;

  constexpr int kRate = 22050;
  if (spec.sound) {
    const AVCodec* ac = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    if (!ac) return Fail("no sound encoder");
    w.audio = avcodec_alloc_context3(ac);
    w.audio->sample_rate = kRate;
    w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&w.audio->ch_layout, 1);
    w.audio->time_base = {1, kRate};
    if (avcodec_open2(w.audio, ac, nullptr) < 0) return Fail("sound encoder does not open");
    w.as = avformat_new_stream(w.out, nullptr);
    avcodec_parameters_from_context(w.as->codecpar, w.audio);
    w.as->time_base = w.audio->time_base;
  }
  if (avio_open(&w.out->pb, name.c_str(), AVIO_FLAG_WRITE) < 0) return Fail("file does not open");
  // Needs every stream added already, and may replace the time bases chosen above, hence the
  // rescaling in Drain.
  if (avformat_write_header(w.out, nullptr) < 0) return Fail("header");

  std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(),
                                                     [](AVFrame* f) { av_frame_free(&f); });
  frame->format = w.video->pix_fmt;
  frame->width = spec.width;
  frame->height = spec.height;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return Fail("frame");
  // The size stays the same; only the pixel format changes.
  SwsContext* rgb =
      sws_getContext(spec.width, spec.height, AV_PIX_FMT_RGB24, spec.width, spec.height,
                     w.video->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
  std::vector<uint8_t> pixels(static_cast<size_t>(spec.width * spec.height * 3));
  // Each colour lasts one second: three colours at 10 fps give 30 pictures, and picture 17 uses
  // entry 17 / 10 = 1.
  const int frames = static_cast<int>(spec.seconds.size()) * spec.fps;
  const int samplesPerFrame = kRate / spec.fps;
  int64_t sample = 0;
  bool ok = true;
  for (int i = 0; i < frames && ok; ++i) {
    const Rgb c = spec.seconds[static_cast<size_t>(i / spec.fps)];
    // Length in bytes of a white band over the top eighth. At 64 by 48 it is 64 * 6 * 3 = 1152
    // bytes, or six rows, well clear of the centre that ShowsColour reads.
    const size_t stripe = static_cast<size_t>(spec.width * (spec.height / 8) * 3);
    for (size_t p = 0; p < pixels.size(); p += 3) {
      const bool top = p < stripe;
      pixels[p] = top ? 255 : c[0];
      pixels[p + 1] = top ? 255 : c[1];
      pixels[p + 2] = top ? 255 : c[2];
    }
    // The encoder may still hold the previous picture's buffer; this gives the frame its own copy
    // if so, before it is painted over.
    av_frame_make_writable(frame.get());
    const uint8_t* src[1] = {pixels.data()};
    const int stride[1] = {spec.width * 3};
    sws_scale(rgb, src, stride, 0, spec.height, frame->data, frame->linesize);
    frame->pts = i;
    ok = w.Send(w.video, w.vs, frame.get());
    if (ok && w.audio) {
      std::unique_ptr<AVFrame, void (*)(AVFrame*)> a(av_frame_alloc(),
                                                     [](AVFrame* f) { av_frame_free(&f); });
      a->format = AV_SAMPLE_FMT_S16;
      a->sample_rate = kRate;
      av_channel_layout_default(&a->ch_layout, 1);
      a->nb_samples = samplesPerFrame;
      av_frame_get_buffer(a.get(), 0);
      auto* s = reinterpret_cast<int16_t*>(a->data[0]);
      // The phase runs on from the running sample count, so the 440 Hz tone has no jump between
      // blocks.
      for (int k = 0; k < samplesPerFrame; ++k)
        s[k] = static_cast<int16_t>(
            8000 * std::sin(2 * std::numbers::pi * 440 * static_cast<double>(sample + k) / kRate));
      // Sound timestamps count samples, as its time base is 1 / kRate.
      a->pts = sample;
      sample += samplesPerFrame;
      ok = w.Send(w.audio, w.as, a.get());
    }
  }
  // Freed before the result is checked, because Writer does not own it.
  sws_freeContext(rgb);
  if (!ok) return Fail("encoding");
  w.Send(w.video, w.vs, nullptr);
  if (w.audio) w.Send(w.audio, w.as, nullptr);
  if (av_write_trailer(w.out) < 0) return Fail("trailer");
  return true;
}

struct VideoSite::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
};

VideoSite::VideoSite(const std::filesystem::path& folder) : impl_(std::make_unique<Impl>()) {
  // FFmpeg follows a proxy named in the environment; loopback never needs one.
  setenv("no_proxy", "127.0.0.1", 1);
  impl_->server.set_mount_point("/", folder.string());
  // Bound here and not in the thread, so the port is known before Url can be called.
  impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
  // The captured pointer stays valid because Impl is on the heap and the destructor joins the
  // thread before releasing it.
  impl_->thread = std::thread([s = &impl_->server] { s->listen_after_bind(); });
}

VideoSite::~VideoSite() {
  // Stopping makes the listening call return; without it the join would wait forever.
  impl_->server.stop();
  impl_->thread.join();
}

// The name is appended unescaped, relative to the served folder and without a leading slash.
std::string VideoSite::Url(const std::string& name) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/" + name;
}

}  // namespace qw::test

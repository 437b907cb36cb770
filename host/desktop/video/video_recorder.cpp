#include "host/desktop/video/video_recorder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include "host/desktop/files/output_file.h"
#include "host/desktop/files/screen_files.h"
#include "host/desktop/video/frame_queue.h"
#include "host/desktop/video/video_timing.h"
#include "host/palette_widening.h"
#include "pc/virtual/machine.h"

namespace host {

namespace {

// Enough to ride out a slow frame of the codec without holding up the run.
constexpr std::size_t queued_frames = 8;
constexpr int io_buffer_bytes = 1 << 16;
constexpr int bgr0_bytes = 4;

struct Codec {
  const char* muxer;
  const char* encoder;
  AVPixelFormat pixels;
};

// FFV1 for the lossless file: every frame stands alone (an editor cuts and
// seeks anywhere), it is lossless whatever its settings, and its RGB
// decodes to the very levels written; H.264 in RGB at qp 0 is smaller for
// this picture but needs a decoder of the rarer 4:4:4 profile, which most
// players lack, and gives no more.
Codec codec_for(RecordingFormat format) {
  switch (format) {
    case RecordingFormat::mp4: return {"mp4", "libx264", AV_PIX_FMT_YUV420P};
    case RecordingFormat::webm: return {"webm", "libvpx-vp9", AV_PIX_FMT_YUV420P};
    default: return {"matroska", "ffv1", AV_PIX_FMT_BGR0};
  }
}

std::string av_text(int code) {
  std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
  av_strerror(code, text.data(), text.size());
  return text.data();
}

struct FormatFree {
  void operator()(AVFormatContext* format) const { avformat_free_context(format); }
};
struct CodecFree {
  void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFree {
  void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
struct IoFree {
  void operator()(AVIOContext* io) const {
    av_freep(static_cast<void*>(&io->buffer));
    avio_context_free(&io);
  }
};

// Each codec's settings: H.264 and VP9 tuned for speed at a quality that
// keeps the scaled pixels' edges; FFV1 with a checksum in every slice, as
// archives want.
void codec_options(RecordingFormat format, AVCodecContext& codec, AVDictionary** options) {
  switch (format) {
    case RecordingFormat::mp4:
      av_dict_set(options, "preset", "veryfast", 0);
      av_dict_set(options, "crf", "23", 0);
      break;
    case RecordingFormat::webm: {
      // VP9's quality modes are many times slower on this noisy picture;
      // its real-time mode at a rate of its own is about as fast as H.264
      // and as good: 4 Mbit/s at the default scale, in proportion to the
      // pixels.
      const std::int64_t pixels = std::int64_t{codec.width} * codec.height;
      codec.bit_rate = std::max<std::int64_t>(250'000, pixels * 4'000'000 / (1280 * 800));
      av_dict_set(options, "deadline", "realtime", 0);
      av_dict_set(options, "cpu-used", "7", 0);
      av_dict_set(options, "row-mt", "1", 0);
      av_dict_set(options, "tile-columns", "2", 0);
      break;
    }
    default:
      codec.gop_size = 1;
      av_dict_set(options, "level", "3", 0);
      av_dict_set(options, "slicecrc", "1", 0);
      break;
  }
}

}  // namespace

struct VideoRecorder::State {
  std::string path;
  RecordingSettings settings;
  std::string error;         // the recording thread's
  std::string worker_error;  // the encoding thread's, read once the queue has failed
  std::optional<OutputFile> file;
  std::unique_ptr<AVFormatContext, FormatFree> format;
  std::unique_ptr<AVIOContext, IoFree> io;
  std::unique_ptr<AVCodecContext, CodecFree> codec;
  AVStream* stream = nullptr;
  std::unique_ptr<AVFrame, FrameFree> rgb;
  std::unique_ptr<AVFrame, FrameFree> yuv;
  std::unique_ptr<SwsContext, ScalerFree> scaler;
  std::unique_ptr<AVPacket, PacketFree> packet;
  std::array<std::array<std::uint8_t, bgr0_bytes>, 256> colours{};
  unsigned scale = 1;
  FrameTimes times;
  std::uint64_t frames = 0;
  bool finished = false;
  // Last, so that it stops before anything it uses goes.
  std::unique_ptr<FrameQueue> queue;

  bool open();
  bool open_codec();
  bool open_muxer();
  bool encode(const FrameQueue::Frame& frame, std::string& failure);
  // Not const: it writes to the file through the contexts.
  // NOLINTNEXTLINE(readability-make-member-function-const)
  bool send(AVFrame* frame, std::string& failure);
  void paint(const FrameQueue::Frame& frame);
  bool fail(const std::string& cause);
  void close();

#if LIBAVFORMAT_VERSION_MAJOR >= 61
  static int write_bytes(void* opaque, const std::uint8_t* bytes, int count);
#else
  static int write_bytes(void* opaque, std::uint8_t* bytes, int count);
#endif
  static std::int64_t seek_to(void* opaque, std::int64_t offset, int whence);
};

#if LIBAVFORMAT_VERSION_MAJOR >= 61
int VideoRecorder::State::write_bytes(void* opaque, const std::uint8_t* bytes, int count) {
#else
int VideoRecorder::State::write_bytes(void* opaque, std::uint8_t* bytes, int count) {
#endif
  State& state = *static_cast<State*>(opaque);
  return state.file->write({bytes, static_cast<std::size_t>(count)}) ? count : AVERROR(EIO);
}

std::int64_t VideoRecorder::State::seek_to(void* opaque, std::int64_t offset, int whence) {
  if ((whence & AVSEEK_SIZE) != 0) {
    return -1;  // not known, and not needed
  }
  State& state = *static_cast<State*>(opaque);
  const std::int64_t at = state.file->seek(offset, whence & ~AVSEEK_FORCE);
  return at >= 0 ? at : AVERROR(EIO);
}

// Whatever went wrong, the recording ends here and leaves no file. A failed
// write has named its cause from the system; otherwise FFmpeg names its own.
bool VideoRecorder::State::fail(const std::string& cause) {
  // The encoding thread stops first: the file is the recording thread's
  // from here on.
  queue.reset();
  if (error.empty()) {
    if (file && file->ok()) {
      file->fail(cause);
    }
    error = file ? file->error() : "cannot write " + path + ": " + cause;
  }
  close();
  return false;
}

void VideoRecorder::State::close() {
  queue.reset();
  format.reset();
  io.reset();
  codec.reset();
  file.reset();
}

bool VideoRecorder::State::open_codec() {
  const Codec choice = codec_for(settings.format);
  const AVCodec* encoder = avcodec_find_encoder_by_name(choice.encoder);
  if (encoder == nullptr) {
    return fail(std::string("FFmpeg here has no ") + choice.encoder + " encoder");
  }
  codec.reset(avcodec_alloc_context3(encoder));
  if (!codec) {
    return fail(av_text(AVERROR(ENOMEM)));
  }
  scale = settings.scale != 0 ? settings.scale : default_video_scale(settings.format);
  const auto fps = static_cast<int>(settings.fps);
  codec->width = screen_width * static_cast<int>(scale);
  codec->height = screen_height * static_cast<int>(scale);
  codec->pix_fmt = choice.pixels;
  codec->time_base = {1, fps};
  codec->framerate = {fps, 1};
  // 320 x 200 shown as 4:3: each pixel 5/6 as wide as it is high.
  codec->sample_aspect_ratio = settings.aspect ? AVRational{5, 6} : AVRational{1, 1};
  codec->thread_count = static_cast<int>(settings.threads);
  if (choice.pixels == AV_PIX_FMT_YUV420P) {
    // What swscale's conversion gives, said in the file so that players
    // turn it back the same way.
    codec->color_range = AVCOL_RANGE_MPEG;
    codec->colorspace = AVCOL_SPC_SMPTE170M;
  }
  if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
    codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  AVDictionary* options = nullptr;
  codec_options(settings.format, *codec, &options);
  // Takes the options it knows and leaves the rest.
  const int opened = avcodec_open2(codec.get(), encoder, &options);
  av_dict_free(&options);
  if (opened < 0) {
    return fail(std::string(choice.encoder) + ": " + av_text(opened));
  }
  return true;
}

bool VideoRecorder::State::open_muxer() {
  stream = avformat_new_stream(format.get(), nullptr);
  if (stream == nullptr) {
    return fail(av_text(AVERROR(ENOMEM)));
  }
  int result = avcodec_parameters_from_context(stream->codecpar, codec.get());
  if (result < 0) {
    return fail(av_text(result));
  }
  stream->time_base = codec->time_base;
  stream->avg_frame_rate = codec->framerate;
  stream->sample_aspect_ratio = codec->sample_aspect_ratio;
  // The bytes go through the output file, and with them its rules.
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(io_buffer_bytes));
  io.reset(buffer != nullptr ? avio_alloc_context(buffer, io_buffer_bytes, 1, this, nullptr,
                                                  write_bytes, file->seekable() ? seek_to : nullptr)
                             : nullptr);
  if (!io) {
    av_free(buffer);
    return fail(av_text(AVERROR(ENOMEM)));
  }
  io->seekable = file->seekable() ? AVIO_SEEKABLE_NORMAL : 0;
  format->pb = io.get();
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  const std::string comment =
      software_line(settings.software) + "; ticks " + std::to_string(settings.ticks) +
      "; from frame " + std::to_string(settings.first_frame) + "; " + settings.program +
      " --headless --ticks " + std::to_string(settings.ticks) + " --frames N draws frame N";
  av_dict_set(&format->metadata, "comment", comment.c_str(), 0);
  AVDictionary* options = nullptr;
  if (settings.format == RecordingFormat::mp4 && !file->seekable()) {
    // A pipe cannot take the index at the end: fragments carry it.
    av_dict_set(&options, "movflags", "frag_keyframe+empty_moov", 0);
  } else if (settings.format != RecordingFormat::mp4) {
    // Matroska holds a cluster in memory until it is complete: small ones
    // go to the file soon, so a full disk is found within a second.
    av_dict_set(&options, "cluster_size_limit", "262144", 0);
    av_dict_set(&options, "cluster_time_limit", "1000", 0);
  }
  result = avformat_write_header(format.get(), &options);
  av_dict_free(&options);
  if (result < 0) {
    return fail(av_text(result));
  }
  return true;
}

bool VideoRecorder::State::open() {
  // FFmpeg's own messages would break the one-line rule; its failures come
  // back as results, and are said with the file's name.
  av_log_set_level(AV_LOG_QUIET);
  file.emplace(path,
               settings.new_name ? OutputFile::Creation::new_name : OutputFile::Creation::replace);
  if (!file->ok()) {
    error = file->error();
    file.reset();
    return false;
  }
  AVFormatContext* opened = nullptr;
  const int result =
      avformat_alloc_output_context2(&opened, nullptr, codec_for(settings.format).muxer, nullptr);
  if (result < 0) {
    return fail(av_text(result));
  }
  format.reset(opened);
  if (!open_codec() || !open_muxer()) {
    return false;
  }
  rgb.reset(av_frame_alloc());
  packet.reset(av_packet_alloc());
  if (!rgb || !packet) {
    return fail(av_text(AVERROR(ENOMEM)));
  }
  rgb->format = AV_PIX_FMT_BGR0;
  rgb->width = codec->width;
  rgb->height = codec->height;
  if (const int got = av_frame_get_buffer(rgb.get(), 0); got < 0) {
    return fail(av_text(got));
  }
  if (codec->pix_fmt != AV_PIX_FMT_BGR0) {
    yuv.reset(av_frame_alloc());
    if (!yuv) {
      return fail(av_text(AVERROR(ENOMEM)));
    }
    yuv->format = codec->pix_fmt;
    yuv->width = codec->width;
    yuv->height = codec->height;
    if (const int got = av_frame_get_buffer(yuv.get(), 0); got < 0) {
      return fail(av_text(got));
    }
    // The same size: a conversion of colours alone.
    scaler.reset(sws_getContext(codec->width, codec->height, AV_PIX_FMT_BGR0, codec->width,
                                codec->height, codec->pix_fmt, SWS_POINT, nullptr, nullptr,
                                nullptr));
    if (!scaler) {
      return fail("no conversion to " + std::string(av_get_pix_fmt_name(codec->pix_fmt)));
    }
  }
  times = FrameTimes(settings.fps);
  queue = std::make_unique<FrameQueue>(queued_frames, [this](const FrameQueue::Frame& frame) {
    return encode(frame, worker_error);
  });
  return true;
}

// The screen through its DAC, each pixel scale x scale: one row built, then
// copied down.
void VideoRecorder::State::paint(const FrameQueue::Frame& frame) {
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = {widen_level(frame.dac[3 * i + 2]), widen_level(frame.dac[3 * i + 1]),
                  widen_level(frame.dac[3 * i]), 0};
  }
  const auto line = static_cast<std::ptrdiff_t>(rgb->linesize[0]);
  const std::size_t row_bytes = static_cast<std::size_t>(codec->width) * bgr0_bytes;
  for (int y = 0; y < screen_height; ++y) {
    std::uint8_t* first = rgb->data[0] + static_cast<std::ptrdiff_t>(y) * scale * line;
    std::uint8_t* out = first;
    const std::uint8_t* in = frame.screen.data() + static_cast<std::ptrdiff_t>(y) * screen_width;
    for (int x = 0; x < screen_width; ++x) {
      const auto& colour = colours[in[x]];
      for (unsigned s = 0; s < scale; ++s, out += bgr0_bytes) {
        std::memcpy(out, colour.data(), bgr0_bytes);
      }
    }
    for (unsigned s = 1; s < scale; ++s) {
      std::memcpy(first + s * line, first, row_bytes);
    }
  }
}

// On the encoding thread.
bool VideoRecorder::State::encode(const FrameQueue::Frame& frame, std::string& failure) {
  if (const int writable = av_frame_make_writable(rgb.get()); writable < 0) {
    failure = av_text(writable);
    return false;
  }
  paint(frame);
  AVFrame* out = rgb.get();
  if (scaler) {
    if (const int writable = av_frame_make_writable(yuv.get()); writable < 0) {
      failure = av_text(writable);
      return false;
    }
    sws_scale(scaler.get(), rgb->data, rgb->linesize, 0, codec->height, yuv->data, yuv->linesize);
    out = yuv.get();
  }
  out->pts = frame.pts;
  return send(out, failure);
}

// Hands a frame to the codec (nullptr: the end) and writes every packet it
// gives back.
// NOLINTNEXTLINE(readability-make-member-function-const)
bool VideoRecorder::State::send(AVFrame* frame, std::string& failure) {
  int result = avcodec_send_frame(codec.get(), frame);
  while (result >= 0) {
    result = avcodec_receive_packet(codec.get(), packet.get());
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
      return true;
    }
    if (result < 0) {
      break;
    }
    if (packet->duration == 0) {
      packet->duration = 1;  // one frame time
    }
    av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    result = av_interleaved_write_frame(format.get(), packet.get());
  }
  failure = av_text(result);
  return false;
}

VideoRecorder::VideoRecorder(std::string path, const RecordingSettings& settings)
    : state_(std::make_unique<State>()) {
  state_->path = std::move(path);
  state_->settings = settings;
  state_->open();
}

VideoRecorder::~VideoRecorder() = default;

// The encoding thread's cause, once it has failed: a failed write names the
// system's.
Status VideoRecorder::status() const {
  State& s = *state_;
  if (s.error.empty() && s.queue && s.queue->failed()) {
    s.fail(s.worker_error);
  }
  if (s.error.empty()) {
    return {};
  }
  return Failure{s.error};
}

const std::string& VideoRecorder::path() const {
  return state_->path;
}

std::uint64_t VideoRecorder::frames() const {
  return state_->frames;
}

void VideoRecorder::frame_drawn(pc::Machine& machine, std::uint64_t now_ns) {
  State& s = *state_;
  if (!s.queue || s.finished || s.queue->failed()) {
    return;
  }
  const std::optional<std::int64_t> time = s.times.take(now_ns);
  if (!time) {
    return;
  }
  FrameQueue::Frame* frame = s.queue->acquire();
  if (frame == nullptr) {
    return;
  }
  const auto screen = machine.video_memory().first<screen_pixels>();
  std::copy(screen.begin(), screen.end(), frame->screen.begin());
  const auto dac = machine.dac().levels();
  std::copy(dac.begin(), dac.end(), frame->dac.begin());
  frame->pts = *time;
  s.queue->push();
  ++s.frames;
}

Status VideoRecorder::finish() {
  if (end_file()) {
    return {};
  }
  return Failure{state_->error};
}

bool VideoRecorder::end_file() {
  State& s = *state_;
  if (!s.queue) {
    if (s.error.empty()) {
      s.error = "the recording of " + s.path + " is already finished";
    }
    return false;
  }
  if (s.frames == 0) {
    s.error = "nothing recorded in " + s.path + ": no frame was drawn";
    s.close();
    return false;
  }
  std::string failure;
  if (!s.queue->drain()) {
    return s.fail(s.worker_error);
  }
  if (!s.send(nullptr, failure)) {
    return s.fail(failure);
  }
  if (const int result = av_write_trailer(s.format.get()); result < 0) {
    return s.fail(av_text(result));
  }
  avio_flush(s.io.get());
  if (s.io->error < 0) {
    return s.fail(av_text(s.io->error));
  }
  if (!s.file->commit()) {
    return s.fail(s.file->error());
  }
  s.finished = true;
  s.queue.reset();
  s.close();
  return true;
}

std::unique_ptr<Recorder> open_video_recorder(std::string path, const RecordingSettings& settings) {
  return std::make_unique<VideoRecorder>(std::move(path), settings);
}

}  // namespace host

// A video file decoded back to frames by FFmpeg's libraries, each frame as
// 8-bit RGB at the file's own size, for the recorders' tests.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

// Opens a file, picks a decoder for its only stream, then feeds it packet by packet and collects
// each picture as tightly packed RGB. The stream's properties are copied before decoding starts,
// so they are what the file declares, not what the frames turn out to be. Each early return
// records a test failure and leaves the frames empty, so callers should check the frame count
// before indexing.
struct DecodedVideo {
  std::string codec;
  int width = 0;
  int height = 0;
  AVRational sample_aspect{0, 1};
  AVRational frame_rate{0, 1};
  AVRational time_base{0, 1};
  double duration_s = 0;  // the container's
  // In units of time_base; pts[k] belongs to frames[k].
  std::vector<std::int64_t> pts;
  std::vector<std::vector<std::uint8_t>> frames;  // RGB, width x height x 3
};

// Every frame of the file's one video stream; empty (and a failure) if the
// file cannot be decoded.
inline DecodedVideo decode_video(const std::filesystem::path& path) {
  DecodedVideo video;
  AVFormatContext* opened = nullptr;
  if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) {
    ADD_FAILURE() << "cannot open " << path;
    return video;
  }
  const std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> format(
      opened, [](AVFormatContext* f) { avformat_close_input(&f); });
  if (avformat_find_stream_info(format.get(), nullptr) < 0 || format->nb_streams != 1) {
    ADD_FAILURE() << "no single stream in " << path;
    return video;
  }
  AVStream* stream = format->streams[0];
  const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
  // Allocation accepts a null decoder, so both results can be checked together below.
  const std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> codec(
      avcodec_alloc_context3(decoder), [](AVCodecContext* c) { avcodec_free_context(&c); });
  if (decoder == nullptr || !codec ||
      avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0 ||
      avcodec_open2(codec.get(), decoder, nullptr) < 0) {
    ADD_FAILURE() << "no decoder for " << path;
    return video;
  }
  video.codec = decoder->name;
  video.width = stream->codecpar->width;
  video.height = stream->codecpar->height;
  // A numerator of 0 means the container gives no aspect; the codec's own is used then.
  video.sample_aspect = stream->sample_aspect_ratio.num != 0
                            ? stream->sample_aspect_ratio
                            : stream->codecpar->sample_aspect_ratio;
  video.frame_rate = stream->r_frame_rate;
  video.time_base = stream->time_base;
  // The container counts in units of 1/AV_TIME_BASE second: 10,000,000 becomes 10.0.
  video.duration_s = static_cast<double>(format->duration) / AV_TIME_BASE;

  const std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(
      av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
  const std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(),
                                                           [](AVFrame* f) { av_frame_free(&f); });
  SwsContext* scaler = nullptr;
  const auto take = [&]() {
    // One packet may yield no frame or several, so this drains until the decoder has none ready,
    // which also leaves it room for the next packet.
    while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
      // Reused while size and pixel format stay the same. Source and target sizes are equal, so
      // only the format is converted.
      scaler = sws_getCachedContext(
          scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
          frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
      std::vector<std::uint8_t> rgb(static_cast<std::size_t>(frame->width) *
                                    static_cast<std::size_t>(frame->height) * 3);
      std::uint8_t* planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
      // Rows have no padding: a width of 320 gives 960 bytes a row.
      int lines[4] = {frame->width * 3, 0, 0, 0};
      sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, lines);
      video.frames.push_back(std::move(rgb));
      video.pts.push_back(frame->best_effort_timestamp);
    }
  };
  while (av_read_frame(format.get(), packet.get()) >= 0) {
    if (avcodec_send_packet(codec.get(), packet.get()) >= 0) {
      take();
    }
    av_packet_unref(packet.get());
  }
  // A null packet marks the end of the stream, so the decoder releases the frames it still holds
  // back; without it the last ones could be lost.
  avcodec_send_packet(codec.get(), nullptr);
  take();
  sws_freeContext(scaler);
  return video;
}

}  // namespace test_support

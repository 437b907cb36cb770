// Recordings in the video formats, decoded back by FFmpeg's libraries: the
// lossless ones give every frame of the run exactly (the screens of
// `--frames k --dump` runs, and every image of an every-frame GIF of the
// same run), the lossy ones the right frames within a tolerance, all at the
// run's frames a second.
#ifdef MODE13_HAVE_VIDEO
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "demo/driver.h"
#include "host/desktop/command_line/command_line.h"
#include "host/desktop/files/recording_format.h"
#include "host/desktop/run/run.h"
#include "host/desktop/video/video_timing.h"
#include "host/palette_widening.h"
#include "tests/host/desktop/video/video_decoding.h"
#include "tests/support/subprocess.h"

namespace {

using test_support::decode_video;
using test_support::DecodedVideo;
using test_support::read_file;
using test_support::ScratchFolder;

constexpr int width = 320;
constexpr int height = 200;
constexpr std::size_t pixels = 64000;
using Rgb = std::vector<std::uint8_t>;  // width x height x 3

int run_headless(host::Options options) {
  options.headless = true;
  return host::run(options, demo::main);
}

// The screen through the DAC, as every output widens it.
Rgb as_shown(const std::uint8_t* screen, const std::uint8_t* dac) {
  Rgb rgb(pixels * 3);
  for (std::size_t i = 0; i < pixels; ++i) {
    for (std::size_t c = 0; c < 3; ++c) {
      rgb[3 * i + c] = host::widen_level(dac[3 * std::size_t{screen[i]} + c]);
    }
  }
  return rgb;
}

Rgb screen_after(std::uint32_t ticks, std::uint32_t frames, const ScratchFolder& folder) {
  host::Options options;
  options.ticks = ticks;
  options.frames = frames;
  options.dump = (folder.path() / "dump.bin").string();
  EXPECT_EQ(run_headless(options), host::exit_ok);
  const auto dump = read_file(options.dump);
  EXPECT_EQ(dump.size(), pixels + 768);
  return dump.size() == pixels + 768 ? as_shown(dump.data(), dump.data() + pixels) : Rgb{};
}

std::filesystem::path record(const std::string& name, std::uint32_t ticks, std::uint32_t frames,
                             const ScratchFolder& folder, std::uint32_t scale = 0,
                             bool aspect = false, std::uint32_t fps = 70) {
  host::Options options;
  options.ticks = ticks;
  options.frames = frames;
  options.fps = fps;
  options.every_frame = true;
  options.video_scale = scale;
  options.aspect = aspect;
  options.record = (folder.path() / name).string();
  EXPECT_EQ(run_headless(options), host::exit_ok) << name;
  return options.record;
}

// Every image of an every-frame GIF drawn over the ones before it: the
// screens of the run, frame by frame (the GIF's own tests hold it to the
// dumps).
std::vector<Rgb> gif_screens(const std::filesystem::path& path) {
  std::vector<Rgb> screens;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "cannot decode " << path;
    return screens;
  }
  Rgb canvas(pixels * 3);
  for (int k = 0; k < gif->ImageCount; ++k) {
    const SavedImage& image = gif->SavedImages[k];
    const GifImageDesc& d = image.ImageDesc;
    const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, k, &control);
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const GifPixelType c = image.RasterBits[y * d.Width + x];
        if (c != control.TransparentColor) {
          const auto at = 3 * static_cast<std::size_t>((d.Top + y) * width + d.Left + x);
          canvas[at] = map->Colors[c].Red;
          canvas[at + 1] = map->Colors[c].Green;
          canvas[at + 2] = map->Colors[c].Blue;
        }
      }
    }
    screens.push_back(canvas);
  }
  DGifCloseFile(gif, nullptr);
  return screens;
}

// A decoded frame of `scale` x `scale` pixels (rows stretched by 6/5 with
// `aspect`) brought back to 320 x 200 by taking each pixel's first sample.
Rgb sampled(const DecodedVideo& video, const Rgb& frame, int scale, bool aspect) {
  Rgb rgb(pixels * 3);
  for (int y = 0; y < height; ++y) {
    // The first output row showing source row y.
    const int row = aspect ? (y * 6 * scale + 4) / 5 : y * scale;
    for (int x = 0; x < width; ++x) {
      const auto from = 3 * (static_cast<std::size_t>(row) * static_cast<std::size_t>(video.width) +
                             static_cast<std::size_t>(x * scale));
      std::copy_n(frame.begin() + static_cast<std::ptrdiff_t>(from), 3,
                  rgb.begin() + 3 * (static_cast<std::ptrdiff_t>(y) * width + x));
    }
  }
  return rgb;
}

double mean_difference(const Rgb& a, const Rgb& b) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    sum += static_cast<std::uint64_t>(std::abs(int{a[i]} - int{b[i]}));
  }
  return static_cast<double>(sum) / static_cast<double>(a.size());
}

void expect_timing(const DecodedVideo& video, std::size_t frames, int fps) {
  ASSERT_EQ(video.frames.size(), frames);
  EXPECT_EQ(video.frame_rate.num, fps * video.frame_rate.den);
  EXPECT_NEAR(video.duration_s, static_cast<double>(frames) / fps, 0.5 / fps);
  // One frame time after another, from the first.
  for (std::size_t k = 0; k < frames; ++k) {
    const double at = static_cast<double>(video.pts[k] - video.pts[0]) * av_q2d(video.time_base);
    EXPECT_NEAR(at, static_cast<double>(k) / fps, 0.25 / fps) << "frame " << k + 1;
  }
}

TEST(VideoRecording, LosslessFilesHoldEveryFrameOfTheRunExactly) {
  const ScratchFolder folder;
  // mode13 --headless --ticks 12345 --frames 700 --record show.mkv (.apng, .png)
  constexpr std::uint32_t frames = 700;
  const std::vector<Rgb> screens = gif_screens(record("every.gif", 12345, frames, folder));
  ASSERT_EQ(screens.size(), frames);
  // Against the dumps too, that the GIF's decode is no shared fault.
  for (const std::uint32_t k : {1U, 2U, 350U, 699U, 700U}) {
    ASSERT_EQ(screens[k - 1], screen_after(12345, k, folder)) << "frame " << k;
  }
  for (const char* name : {"run.mkv", "run.apng", "run.png"}) {
    ASSERT_TRUE(host::format_built(*host::format_of_path(name)));
    SCOPED_TRACE(name);
    const DecodedVideo video = decode_video(record(name, 12345, frames, folder));
    EXPECT_EQ(video.width, width);
    EXPECT_EQ(video.height, height);
    if (video.codec != "apng") {
      // FFmpeg reads an APNG's delays in its own units (apng_chunks_test
      // reads them as written).
      expect_timing(video, frames, 70);
    }
    ASSERT_EQ(video.frames.size(), frames);
    for (std::size_t k = 0; k < video.frames.size(); ++k) {
      ASSERT_EQ(video.frames[k], screens[k]) << "frame " << k + 1;
    }
  }
}

// H.264 and VP9 halve the colour resolution and quantise; at the default
// scale of 4 each frame stays within a mean of 6 levels (of 255) of the
// screen (measured: 3.6 for H.264, 5.5 for VP9 at the worst frame), and no frame is another's:
// frame k is nearer its own screen than frame k + 10's.
TEST(VideoRecording, LossyFilesHoldEveryFrameWithinATolerance) {
  if (!host::format_built(host::RecordingFormat::mp4)) {
    GTEST_SKIP() << "a build without video";
  }
  const ScratchFolder folder;
  constexpr std::uint32_t frames = 70;
  const std::vector<Rgb> screens = gif_screens(record("every.gif", 777, frames, folder));
  ASSERT_EQ(screens.size(), frames);
  const struct {
    const char* name;
    const char* codec;
  } cases[] = {{"run.mp4", "h264"}, {"run.webm", "vp9"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedVideo video = decode_video(record(c.name, 777, frames, folder));
    EXPECT_EQ(video.codec.substr(0, 4), std::string(c.codec).substr(0, 4));
    EXPECT_EQ(video.width, 4 * width);
    EXPECT_EQ(video.height, 4 * height);
    expect_timing(video, frames, 70);
    for (std::size_t k = 0; k < video.frames.size(); ++k) {
      const Rgb frame = sampled(video, video.frames[k], 4, false);
      const double own = mean_difference(frame, screens[k]);
      EXPECT_LT(own, 6.0) << "frame " << k + 1;
      if (k + 10 < screens.size()) {
        EXPECT_LT(own, mean_difference(frame, screens[k + 10])) << "frame " << k + 1;
      }
    }
  }
}

// --video-scale, --aspect and --fps: the pixels scaled by nearest neighbour,
// exactly; 4:3 as the pixel aspect 5:6 in the file; the file's rate the
// run's.
TEST(VideoRecording, ScaleAspectAndRateAreTheRunsOwn) {
  if (!host::format_built(host::RecordingFormat::mkv)) {
    GTEST_SKIP() << "a build without video";
  }
  const ScratchFolder folder;
  const Rgb last = screen_after(4242, 10, folder);
  const DecodedVideo video = decode_video(record("run.mkv", 4242, 10, folder, 3, true, 35));
  EXPECT_EQ(video.width, 3 * width);
  EXPECT_EQ(video.height, 3 * height);
  EXPECT_EQ(video.sample_aspect.num * 6, video.sample_aspect.den * 5);
  expect_timing(video, 10, 35);
  ASSERT_FALSE(video.frames.empty());
  EXPECT_EQ(sampled(video, video.frames.back(), 3, false), last);
  // Every sample of a pixel the same.
  const Rgb& frame = video.frames.back();
  for (int y = 0; y < video.height; ++y) {
    for (int x = 0; x < video.width; ++x) {
      const auto at = 3 * static_cast<std::size_t>(y * video.width + x);
      const auto first = 3 * static_cast<std::size_t>((y / 3 * 3) * video.width + x / 3 * 3);
      ASSERT_TRUE(std::equal(frame.begin() + static_cast<std::ptrdiff_t>(at),
                             frame.begin() + static_cast<std::ptrdiff_t>(at) + 3,
                             frame.begin() + static_cast<std::ptrdiff_t>(first)))
          << x << ", " << y;
    }
  }
}

// Frame times from the machine clock: headless one a frame; in the window a
// frame drawn before the next time is due is passed over, and one late by
// more than a frame time leaves a gap rather than slowing the film.
TEST(RecordingFormat, ComesFromTheNamesExtensionOrTheFormatsName) {
  using host::RecordingFormat;
  const struct {
    const char* path;
    std::optional<RecordingFormat> format;
  } paths[] = {
      {"show.gif", RecordingFormat::gif},  {"show.MP4", RecordingFormat::mp4},
      {"a/b.webm", RecordingFormat::webm}, {"x.mkv", RecordingFormat::mkv},
      {"x.apng", RecordingFormat::apng},   {"x.png", RecordingFormat::apng},
      {"x.gif.mp4", RecordingFormat::mp4}, {"x.jpg", std::nullopt},
      {"dir.mp4/x", std::nullopt},         {"mp4", std::nullopt},
      {".mkv", RecordingFormat::mkv},      {"x.", std::nullopt},
  };
  for (const auto& p : paths) {
    EXPECT_EQ(host::format_of_path(p.path), p.format) << p.path;
  }
  for (const RecordingFormat format :
       {RecordingFormat::gif, RecordingFormat::mp4, RecordingFormat::webm, RecordingFormat::mkv,
        RecordingFormat::apng}) {
    const std::string name(host::format_name(format));
    EXPECT_EQ(host::format_named(name), format) << name;
    std::string file = "f";
    file += host::format_extension(format);
    EXPECT_EQ(host::format_of_path(file), format) << file;
  }
  EXPECT_EQ(host::format_named("PNG"), std::nullopt);  // a screenshot's name, not a format's
  EXPECT_EQ(host::default_video_scale(RecordingFormat::mp4), 4U);
  EXPECT_EQ(host::default_video_scale(RecordingFormat::mkv), 1U);
}

TEST(FrameTimes, NumbersFramesByTheClock) {
  constexpr std::uint64_t at_70 = 1'000'000'000 / 70;  // as the headless clock moves
  const struct {
    const char* what;
    std::uint32_t fps;
    std::vector<std::uint64_t> drawn_ns;
    std::vector<long> times;  // -1: passed over
  } cases[] = {
      {"headless at 70", 70, {5, 5 + at_70, 5 + 2 * at_70, 5 + 699 * at_70}, {0, 1, 2, 699}},
      {"faster than the file", 70, {0, 4'000'000, 9'000'000, 14'300'000}, {0, -1, 1, -1}},
      {"late frames", 35, {0, 100'000'000, 110'000'000}, {0, 4, -1}},
      {"the clock going back", 70, {1'000'000'000, 0}, {0, -1}},
      {"years of frames", 10000, {0, 3'000'000'000'000'000'000ULL}, {0, 30'000'000'000'000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host::FrameTimes times(c.fps);
    for (std::size_t i = 0; i < c.drawn_ns.size(); ++i) {
      const std::optional<std::int64_t> time = times.take(c.drawn_ns[i]);
      EXPECT_EQ(time.value_or(-1), c.times[i]) << "frame " << i;
    }
  }
}

}  // namespace

#endif  // MODE13_HAVE_VIDEO

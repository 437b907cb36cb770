#include "host/desktop/files/gif_recorder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "demo/driver.h"
#include "host/changed_rect.h"
#include "host/desktop/command_line/command_line.h"
#include "host/desktop/run/run.h"
#include "host/palette_widening.h"
#include "pc/virtual/machine.h"
#include "tests/support/fresh_machine.h"
#include "tests/support/subprocess.h"

namespace host {
void PrintTo(const ScreenRect& r, std::ostream* os) {
  *os << r.width << " x " << r.height << " at (" << r.left << ", " << r.top << ")";
}
}  // namespace host

namespace {

using test_support::read_file;
using test_support::run_program;
using test_support::ScratchFolder;

constexpr int width = 320;
constexpr int height = 200;
constexpr std::size_t pixels = 64000;
constexpr std::uint64_t frame_ns_at_70 = 1'000'000'000 / 70;

struct GifClose {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using Gif = std::unique_ptr<GifFileType, GifClose>;

Gif decode(const std::filesystem::path& path) {
  int error = 0;
  Gif gif(DGifOpenFileName(path.c_str(), &error));
  if (!gif || DGifSlurp(gif.get()) != GIF_OK) {
    ADD_FAILURE() << "cannot decode " << path;
    return nullptr;
  }
  return gif;
}

GraphicsControlBlock control_of(GifFileType* gif, int image) {
  GraphicsControlBlock control{};
  EXPECT_EQ(DGifSavedExtensionToGCB(gif, image, &control), GIF_OK) << image;
  return control;
}

std::vector<int> delays_of(GifFileType* gif) {
  std::vector<int> delays;
  for (int i = 0; i < gif->ImageCount; ++i) {
    delays.push_back(control_of(gif, i).DelayTime);
  }
  return delays;
}

// Draws image `index` of `gif` over `canvas` as a decoder does, leaving the
// transparent pixels alone; `colour` gives what a canvas pixel holds for a
// colour number of the image's table.
template <typename Pixel, typename Colour>
void compose(GifFileType* gif, int index, std::vector<Pixel>& canvas, Colour colour) {
  const SavedImage& image = gif->SavedImages[index];
  const GifImageDesc& d = image.ImageDesc;
  const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
  const int transparent = control_of(gif, index).TransparentColor;
  for (int y = 0; y < d.Height; ++y) {
    for (int x = 0; x < d.Width; ++x) {
      const GifPixelType c = image.RasterBits[y * d.Width + x];
      if (c != transparent) {
        canvas[static_cast<std::size_t>((d.Top + y) * width + d.Left + x)] = colour(*map, c);
      }
    }
  }
}

// Colour numbers, as a decoder keeps them when every image uses the global table.
void compose(GifFileType* gif, int index, std::vector<std::uint8_t>& canvas) {
  compose(gif, index, canvas, [](const ColorMapObject&, GifPixelType c) { return c; });
}

using Rgb = std::array<std::uint8_t, 3>;

// The colours a decoder shows: through the image's own table if it has one.
void compose(GifFileType* gif, int index, std::vector<Rgb>& canvas) {
  compose(gif, index, canvas, [](const ColorMapObject& map, GifPixelType c) {
    const GifColorType rgb = map.Colors[c];
    return Rgb{rgb.Red, rgb.Green, rgb.Blue};
  });
}

std::vector<Rgb> as_shown(std::span<const std::uint8_t> screen, std::span<const std::uint8_t> dac) {
  std::vector<Rgb> rgb(pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::size_t c = 3 * std::size_t{screen[i]};
    rgb[i] = {host::widen_level(dac[c]), host::widen_level(dac[c + 1]),
              host::widen_level(dac[c + 2])};
  }
  return rgb;
}

int run_headless(host::Options options) {
  options.headless = true;
  return host::run(options, demo::main);
}

std::vector<unsigned char> dump_after(std::uint32_t ticks, std::uint32_t frames,
                                      const ScratchFolder& folder) {
  host::Options options;
  options.ticks = ticks;
  options.frames = frames;
  options.dump = (folder.path() / ("dump" + std::to_string(frames) + ".bin")).string();
  EXPECT_EQ(run_headless(options), host::exit_ok);
  return read_file(options.dump);
}

std::filesystem::path record(std::uint32_t ticks, std::uint32_t frames, std::uint32_t fps,
                             const ScratchFolder& folder, bool every_frame = true) {
  host::Options options;
  options.ticks = ticks;
  options.frames = frames;
  options.fps = fps;
  options.every_frame = every_frame;
  options.record = (folder.path() / "run.gif").string();
  EXPECT_EQ(run_headless(options), host::exit_ok);
  return options.record;
}

// Each image drawn over the ones before it is the screen of a run that
// stopped after as many frames; the global table is the DAC, widened.
TEST(GifRecording, ImagesComposeToTheScreensOfTheSameRun) {
  const ScratchFolder folder;
  const Gif gif = decode(record(12345, 20, 70, folder));
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->SWidth, width);
  EXPECT_EQ(gif->SHeight, height);
  ASSERT_EQ(gif->ImageCount, 20);
  ASSERT_NE(gif->SColorMap, nullptr);
  ASSERT_EQ(gif->SColorMap->ColorCount, 256);

  std::vector<std::uint8_t> canvas(pixels);
  std::size_t checked = 0;
  for (int k = 1; k <= gif->ImageCount; ++k) {
    const SavedImage& image = gif->SavedImages[k - 1];
    EXPECT_EQ(image.ImageDesc.ColorMap, nullptr) << k;
    EXPECT_FALSE(image.ImageDesc.Interlace) << k;
    EXPECT_EQ(control_of(gif.get(), k - 1).DisposalMode, DISPOSE_DO_NOT) << k;
    compose(gif.get(), k - 1, canvas);
    if (k != 1 && k != 2 && k != 7 && k != 20) {
      continue;
    }
    SCOPED_TRACE("after " + std::to_string(k) + " frames");
    const auto dump = dump_after(12345, static_cast<std::uint32_t>(k), folder);
    ASSERT_EQ(dump.size(), pixels + 768);
    EXPECT_TRUE(std::equal(canvas.begin(), canvas.end(), dump.begin()));
    for (std::size_t i = 0; i < 256; ++i) {
      const GifColorType c = gif->SColorMap->Colors[i];
      ASSERT_EQ((Rgb{c.Red, c.Green, c.Blue}), (Rgb{host::widen_level(dump[pixels + 3 * i]),
                                                    host::widen_level(dump[pixels + 3 * i + 1]),
                                                    host::widen_level(dump[pixels + 3 * i + 2])}))
          << "entry " << i;
    }
    ++checked;
  }
  EXPECT_EQ(checked, 4U);
  // The first image is the whole screen, opaque; later ones only what
  // changed, what did not seen through.
  EXPECT_EQ(gif->SavedImages[0].ImageDesc.Width * gif->SavedImages[0].ImageDesc.Height, 64000);
  EXPECT_EQ(control_of(gif.get(), 0).TransparentColor, NO_TRANSPARENT_COLOR);
  EXPECT_LT(gif->SavedImages[5].ImageDesc.Width * gif->SavedImages[5].ImageDesc.Height, 64000);
  EXPECT_NE(control_of(gif.get(), 5).TransparentColor, NO_TRANSPARENT_COLOR);
}

TEST(GifRecording, IsAGif89aThatLoopsForever) {
  const ScratchFolder folder;
  const auto path = record(777, 3, 70, folder);
  const auto bytes = read_file(path);
  ASSERT_GE(bytes.size(), 6U);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
  EXPECT_EQ(bytes.back(), ';');

  const Gif gif = decode(path);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->ImageCount, 3);
  const SavedImage& first = gif->SavedImages[0];
  const ExtensionBlock* blocks = first.ExtensionBlocks;
  const int count = first.ExtensionBlockCount;
  const auto* app = std::find_if(blocks, blocks + count, [](const ExtensionBlock& b) {
    return b.Function == APPLICATION_EXT_FUNC_CODE;
  });
  ASSERT_LT(app + 1, blocks + count) << "no application extension with data";
  ASSERT_EQ(app->ByteCount, 11);
  EXPECT_EQ(std::memcmp(app->Bytes, "NETSCAPE2.0", 11), 0);
  const ExtensionBlock& loop = app[1];
  EXPECT_EQ(loop.Function, CONTINUE_EXT_FUNC_CODE);
  ASSERT_EQ(loop.ByteCount, 3);
  EXPECT_EQ(loop.Bytes[0], 1);                         // the loop sub-block
  EXPECT_EQ(loop.Bytes[1] | (loop.Bytes[2] << 8), 0);  // 0: for ever
}

// The delays add up to the emulated time, whatever the rounding of each; the
// last image is shown for one frame time like the others.
TEST(GifRecording, DelaysAddUpToTheEmulatedTime) {
  const struct {
    std::uint32_t fps;
    std::uint32_t frames;
    int total_hundredths;
  } cases[] = {
      {70, 70, 100},                // 1.43 each: 1s and 2s
      {50, 50, 100}, {30, 15, 50},  // 3.33 each
      {70, 1, 1},                   // a lone frame is shown for one refresh
      {1, 3, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames at " + std::to_string(c.fps) + " fps");
    const ScratchFolder folder;
    const Gif gif = decode(record(12345, c.frames, c.fps, folder));
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->ImageCount, static_cast<int>(c.frames));
    const std::vector<int> delays = delays_of(gif.get());
    EXPECT_EQ(std::accumulate(delays.begin(), delays.end(), 0), c.total_hundredths);
    const int shortest = 100 / static_cast<int>(c.fps);
    const int longest = (100 + static_cast<int>(c.fps) - 1) / static_cast<int>(c.fps);
    for (std::size_t i = 0; i < delays.size(); ++i) {
      EXPECT_GE(delays[i], shortest) << "image " << i;
      EXPECT_LE(delays[i], longest) << "image " << i;
    }
  }
}

// By default (no --every-frame) a recording is for web browsers, which play
// a delay under 2 hundredths as 10: a frame becomes an image only 20 ms or
// more after the last one, so at 70 frames a second every second frame, the
// delays carrying the time; the last image is the run's last frame.
TEST(GifRecording, ByDefaultNoDelayIsShorterThanBrowsersPlay) {
  const struct {
    std::uint32_t fps;
    std::uint32_t frames;
    int images;
    int total_hundredths;
  } cases[] = {
      {70, 70, 35, 100},  // frames 1, 3, ..., 69, the last showing frame 70
      {50, 50, 50, 100},  // 2 hundredths each already: every frame
      {100, 10, 5, 10},   // every second frame
      {70, 1, 1, 2},      // a lone frame, shown for 2 hundredths
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames at " + std::to_string(c.fps) + " fps");
    const ScratchFolder folder;
    const Gif gif = decode(record(12345, c.frames, c.fps, folder, false));
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->ImageCount, c.images);
    const std::vector<int> delays = delays_of(gif.get());
    EXPECT_EQ(std::accumulate(delays.begin(), delays.end(), 0), c.total_hundredths);
    for (std::size_t i = 0; i < delays.size(); ++i) {
      EXPECT_GE(delays[i], 2) << "image " << i;
    }
    std::vector<std::uint8_t> canvas(pixels);
    for (int k = 0; k < gif->ImageCount; ++k) {
      compose(gif.get(), k, canvas);
    }
    const auto dump = dump_after(12345, c.frames, folder);
    ASSERT_EQ(dump.size(), pixels + 768);
    EXPECT_TRUE(std::equal(canvas.begin(), canvas.end(), dump.begin()));
  }
}

// The file names the program and the run: its tick count and its frames,
// and the headless command that draws the last one again.
TEST(GifRecording, ACommentNamesTheProgramTheTicksAndTheFrames) {
  const ScratchFolder folder;
  const Gif gif = decode(record(4321, 7, 70, folder));
  ASSERT_TRUE(gif);
  std::string comment;
  const auto take = [&comment](const ExtensionBlock* blocks, int count) {
    for (int i = 0; i < count; ++i) {
      if (blocks[i].Function == COMMENT_EXT_FUNC_CODE) {
        comment.append(reinterpret_cast<const char*>(blocks[i].Bytes),
                       static_cast<std::size_t>(blocks[i].ByteCount));
      }
    }
  };
  take(gif->ExtensionBlocks, gif->ExtensionBlockCount);
  for (int k = 0; k < gif->ImageCount; ++k) {
    take(gif->SavedImages[k].ExtensionBlocks, gif->SavedImages[k].ExtensionBlockCount);
  }
  EXPECT_EQ(comment.rfind("mode13 ", 0), 0U) << comment;
  EXPECT_NE(comment.find("ticks 4321"), std::string::npos) << comment;
  EXPECT_NE(comment.find("frames 1 to 7"), std::string::npos) << comment;
  EXPECT_NE(comment.find("--headless --ticks 4321 --frames 7"), std::string::npos) << comment;
}

// What the recorder is given at each step, and the image it should write.
struct Step {
  const char* what;
  void (*change)(pc::Machine&);
  host::ScreenRect rect;
  bool local_table;
  // The colour that stands for the pixels as they were: the lowest that no
  // changed pixel has (or none).
  int transparent;
};

void set_pixel(pc::Machine& m, int x, int y, std::uint8_t c) {
  m.video_memory()[static_cast<std::size_t>(y * width + x)] = c;
}

std::array<std::uint8_t, 768> greys() {
  std::array<std::uint8_t, 768> dac{};
  for (std::size_t i = 0; i < dac.size(); ++i) {
    dac[i] = static_cast<std::uint8_t>(i / 3 % 64);
  }
  return dac;
}

void start_screen(pc::Machine& m) {
  for (std::size_t i = 0; i < pixels; ++i) {
    m.video_memory()[i] = static_cast<std::uint8_t>(i * 7 / 5);
  }
  m.dac().load(greys());
}

constexpr int none = NO_TRANSPARENT_COLOR;

const Step steps[] = {
    {"the first frame", start_screen, {0, 0, 320, 200}, false, none},
    {"nothing changed", [](pc::Machine&) {}, {0, 0, 1, 1}, false, 0},
    {"one pixel", [](pc::Machine& m) { set_pixel(m, 5, 7, 200); }, {5, 7, 1, 1}, false, 0},
    {"two far corners",
     [](pc::Machine& m) {
       set_pixel(m, 300, 2, 1);
       set_pixel(m, 10, 190, 2);
     },
     {10, 2, 291, 189},
     false,
     0},
    {"the last pixel",
     [](pc::Machine& m) { set_pixel(m, 319, 199, 9); },
     {319, 199, 1, 1},
     false,
     0},
    {"two rows cleared",
     [](pc::Machine& m) {
       for (int x = 0; x < width; ++x) {
         set_pixel(m, x, 150, 0);
         set_pixel(m, x, 151, 1);
       }
     },
     {0, 150, 320, 2},
     false,
     2},
    // No colour is left over to stand for the unchanged pixels.
    {"every colour in the change",
     [](pc::Machine& m) {
       for (int x = 1; x < 256; ++x) {
         set_pixel(m, x, 150, static_cast<std::uint8_t>(x));
       }
       set_pixel(m, 0, 151, 0);
     },
     {0, 150, 256, 2},
     false,
     none},
    // Row 30 held 170, 171, 172 there, and row 20 28 to 33.
    {"colours 0 to 2 in the change",
     [](pc::Machine& m) {
       for (int x = 0; x < 3; ++x) {
         set_pixel(m, 30 + x, 30, static_cast<std::uint8_t>(x));
       }
     },
     {30, 30, 3, 1},
     false,
     3},
    {"colours 0 to 4 in the change",
     [](pc::Machine& m) {
       for (int x = 0; x < 5; ++x) {
         set_pixel(m, 20 + x, 20, static_cast<std::uint8_t>(x));
       }
     },
     {20, 20, 5, 1},
     false,
     5},
    {"a new palette",
     [](pc::Machine& m) {
       auto dac = greys();
       dac[3 * 42] = 63;
       m.dac().load(dac);
     },
     {0, 0, 320, 200},
     true,
     none},
    {"a pixel in the new palette",
     [](pc::Machine& m) { set_pixel(m, 100, 100, 42); },
     {100, 100, 1, 1},
     true,
     0},
    {"the first palette again",
     [](pc::Machine& m) { m.dac().load(greys()); },
     {0, 0, 320, 200},
     false,
     none},
};

// The recorder starts on whatever the screen shows and stops whenever it is
// told; every image, in its own colours, shows what the screen showed.
TEST(GifRecorder, WritesOnlyWhatChangedAndFollowsThePalette) {
  test_support::FreshMachine machine;
  const ScratchFolder folder;
  const auto path = folder.path() / "steps.gif";
  std::vector<std::vector<Rgb>> shown;
  {
    host::GifRecorder recorder(path.string());
    ASSERT_TRUE(recorder.status()) << recorder.status().error();
    std::uint64_t now_ns = 5'000'000'000;
    for (const Step& step : steps) {
      step.change(machine);
      shown.push_back(as_shown(machine.video_memory().first(pixels), machine.dac().levels()));
      recorder.frame_drawn(machine, now_ns);
      now_ns += frame_ns_at_70;
    }
    EXPECT_EQ(recorder.frames(), std::size(steps));
    const host::Status finished = recorder.finish();
    ASSERT_TRUE(finished) << finished.error();
  }
  const Gif gif = decode(path);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->ImageCount, static_cast<int>(std::size(steps)));
  std::vector<Rgb> canvas(pixels);
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].what);
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    EXPECT_EQ((host::ScreenRect{d.Left, d.Top, d.Width, d.Height}), steps[i].rect);
    EXPECT_EQ(d.ColorMap != nullptr, steps[i].local_table);
    EXPECT_EQ(control_of(gif.get(), static_cast<int>(i)).TransparentColor, steps[i].transparent);
    compose(gif.get(), static_cast<int>(i), canvas);
    EXPECT_TRUE(canvas == shown[i]);
  }
}

// Images compressed on threads of the recorder's own come out as those
// compressed one after another, palette changes and all.
TEST(GifRecorder, ThreadsChangeNoByteOfTheFile) {
  const ScratchFolder folder;
  std::vector<std::vector<unsigned char>> files;
  for (const unsigned threads : {0U, 1U, 3U}) {
    test_support::FreshMachine machine;
    std::string name = std::to_string(threads);
    name += ".gif";
    const auto path = folder.path() / name;
    host::GifRecorder recorder(path.string(), {.threads = threads});
    std::uint64_t now_ns = 0;
    for (int round = 0; round < 3; ++round) {
      for (const Step& step : steps) {
        step.change(machine);
        recorder.frame_drawn(machine, now_ns);
        now_ns += frame_ns_at_70;
      }
    }
    const host::Status finished = recorder.finish();
    ASSERT_TRUE(finished) << finished.error();
    files.push_back(read_file(path));
  }
  EXPECT_GT(files[0].size(), 1000U);
  EXPECT_EQ(files[1], files[0]);
  EXPECT_EQ(files[2], files[0]);
}

// A run's recording on one thread (everything on the program's), two (one
// coder beside it) and eight (seven, which also write): the same file, with
// every frame and with the frames a browser plays.
TEST(GifRecording, IsTheSameFileOnOneTwoAndEightThreads) {
  for (const bool every_frame : {true, false}) {
    SCOPED_TRACE(every_frame ? "every frame" : "at most 50 images a second");
    const ScratchFolder folder;
    std::vector<std::vector<unsigned char>> files;
    for (const std::uint32_t threads : {1U, 2U, 8U}) {
      host::Options options;
      options.ticks = 12345;
      options.frames = 150;
      options.every_frame = every_frame;
      options.threads = threads;
      options.record = (folder.path() / ("threads" + std::to_string(threads) + ".gif")).string();
      ASSERT_EQ(run_headless(options), host::exit_ok) << threads << " threads";
      files.push_back(read_file(options.record));
    }
    EXPECT_GT(files[0].size(), 100'000U);
    EXPECT_TRUE(files[1] == files[0]) << "2 threads";
    EXPECT_TRUE(files[2] == files[0]) << "8 threads";
  }
}

TEST(GifRecorder, LeavesNoFileUnlessFinishedWithAFrame) {
  test_support::FreshMachine machine;
  const ScratchFolder folder;
  const std::string path = (folder.path() / "out.gif").string();
  {
    host::GifRecorder dropped(path);
    ASSERT_TRUE(dropped.status()) << dropped.status().error();
    dropped.frame_drawn(machine, 0);
    EXPECT_EQ(folder.entries().size(), 1U);  // the temporary file
  }
  EXPECT_TRUE(folder.entries().empty());

  host::GifRecorder empty(path);
  ASSERT_TRUE(empty.status()) << empty.status().error();
  const host::Status nothing = empty.finish();
  EXPECT_FALSE(nothing);
  EXPECT_NE(nothing.error().find(path), std::string::npos) << nothing.error();
  EXPECT_TRUE(folder.entries().empty());

  host::GifRecorder twice(path);
  twice.frame_drawn(machine, 0);
  const host::Status finished = twice.finish();
  EXPECT_TRUE(finished) << finished.error();
  EXPECT_FALSE(twice.finish());
  twice.frame_drawn(machine, frame_ns_at_70);  // ignored once finished
  EXPECT_EQ(twice.frames(), 1U);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.gif"});
}

void expect_failure_leaves_nothing(const test_support::Finished& finished,
                                   const ScratchFolder& folder, const std::string& name) {
  EXPECT_EQ(finished.status, host::exit_failure);
  EXPECT_EQ(std::count(finished.err.begin(), finished.err.end(), '\n'), 1) << finished.err;
  EXPECT_NE(finished.err.find(name), std::string::npos) << finished.err;
  EXPECT_TRUE(folder.entries().empty());
}

// A disk that fills up during the run: the file-size limit stops writes at
// about 50 KiB, far short of the recording.
TEST(GifRecording, WriteFailureDuringTheRunLeavesNoFile) {
  const ScratchFolder folder;
  const auto finished =
      run_program({"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 100; exec \"$@\"", "sh", MODE13_BINARY,
                   "--headless", "--frames", "20", "--record", "full.gif"},
                  folder.path());
  expect_failure_leaves_nothing(finished, folder, "full.gif");
}

}  // namespace

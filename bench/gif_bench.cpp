// Recording: what one frame costs the GIF recorder (the changed rectangle,
// its LZW coding and the write), on two consecutive frames of the
// demonstration shown by turns; and the LZW coding of such a frame alone,
// by our coder and by giflib's.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_machine.h"
#include "demo/driver.h"
#include "host/changed_rect.h"
#include "host/desktop/files/gif_lzw.h"
#include "host/desktop/files/gif_recorder.h"
#include "host/frame_sink.h"
#include "host/headless_host.h"
#include "pc/virtual/machine.h"

namespace {

using Screen = std::vector<std::uint8_t>;

// Keeps the screen of every frame from `from` on.
class Grabber final : public host::FrameSink {
 public:
  explicit Grabber(std::uint64_t from) : from_(from) {}
  void frame_drawn(pc::Machine& machine, std::uint64_t /*now_ns*/) override {
    // Counted before the comparison, so frames are numbered from 1: with from_ at 100 the first 99
    // are passed over, and a run of 101 frames leaves two screens.
    if (++frames_ >= from_) {
      const auto screen = machine.video_memory().first(host::screen_pixels);
      // Copied, because the span looks into video memory, which the next frame draws over.
      screens.emplace_back(screen.begin(), screen.end());
    }
  }
  std::vector<Screen> screens;

 private:
  std::uint64_t from_;
  std::uint64_t frames_ = 0;
};

// Frames 100 and 101 of the run with ticks 12345.
const std::vector<Screen>& two_frames() {
  // The program is run once, on the first call; later callers share the two screens.
  static const std::vector<Screen> screens = [] {
    pc::Machine& machine = bench_support::bench_machine();
    machine.boot({.tick_count = 12345});
    Grabber grabber(100);
    host::FrameSink* const sinks[] = {&grabber};
    host::HeadlessHost host(101, 70, sinks, nullptr);
    machine.attach(&host);
    demo::main();
    // The host and the grabber are locals of this lambda while the machine lives on, so the
    // machine must let go of the host before they are destroyed.
    machine.attach(nullptr);
    return grabber.screens;
  }();
  return screens;
}

void BM_RecordFrame(benchmark::State& state) {
  const std::vector<Screen>& screens = two_frames();
  pc::Machine& machine = bench_support::bench_machine();
  // The process id keeps two benchmark runs at the same time from writing to one file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("mode13-gif-bench-" + std::to_string(::getpid()) + ".gif");
  host::GifRecorder recorder(path.string());
  if (const host::Status opened = recorder.status(); !opened) {
    state.SkipWithError(opened.error().c_str());
    return;
  }
  // Worked out here for the rect_pixels counter alone; the recorder is not given it.
  const auto rect = host::changed_rect(host::ScreenPixels{screens[0].data(), host::screen_pixels},
                                       host::ScreenPixels{screens[1].data(), host::screen_pixels});
  std::uint64_t now_ns = 0;
  std::size_t next = 0;
  for (auto _ : state) {
    // The timer is stopped while the other screen is put into video memory, so only the recorder's
    // work is counted.
    state.PauseTiming();
    std::copy(screens[next].begin(), screens[next].end(), machine.video_memory().begin());
    // Turns 0 into 1 and 1 into 0, so the recorder never gets the same screen twice running and
    // always has a change to code.
    next ^= 1U;
    state.ResumeTiming();
    recorder.frame_drawn(machine, now_ns);
    // Integer division gives 14,285,714 ns, one frame at 70 a second.
    now_ns += 1'000'000'000 / 70;
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["rect_pixels"] = static_cast<double>(rect.width * rect.height);
  // The recording is finished before its size is read, so that the file is complete. The average
  // spreads the whole file, header included, over the frames.
  if (recorder.finish().ok()) {
    state.counters["bytes/frame"] = static_cast<double>(std::filesystem::file_size(path)) /
                                    static_cast<double>(recorder.frames());
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_RecordFrame)->Unit(benchmark::kMicrosecond);

// The changed rectangle alone, over the same two frames.
void BM_ChangedRect(benchmark::State& state) {
  const std::vector<Screen>& screens = two_frames();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        host::changed_rect(host::ScreenPixels{screens[0].data(), host::screen_pixels},
                           host::ScreenPixels{screens[1].data(), host::screen_pixels}));
  }
}
BENCHMARK(BM_ChangedRect)->Unit(benchmark::kMicrosecond);

// Frame 101's rectangle as the recorder codes it: the pixels unchanged
// since frame 100 as the first colour no changed pixel has.
struct CodedFrame {
  // The pixels are the rectangle's alone, row after row with no gaps, so row y starts at y *
  // rect.width; the giflib benchmark relies on this.
  host::ScreenRect rect;
  std::vector<std::uint8_t> pixels;
};

const CodedFrame& coded_frame() {
  static const CodedFrame frame = [] {
    const std::vector<Screen>& screens = two_frames();
    CodedFrame coded;
    coded.rect = host::changed_rect(host::ScreenPixels{screens[0].data(), host::screen_pixels},
                                    host::ScreenPixels{screens[1].data(), host::screen_pixels});
    const host::ScreenRect& r = coded.rect;
    std::array<bool, 256> used{};
    for (int y = r.top; y < r.top + r.height; ++y) {
      for (int x = r.left; x < r.left + r.width; ++x) {
        const auto at = static_cast<std::size_t>(y * host::screen_width + x);
        if (screens[0][at] != screens[1][at]) {
          // Only colours of changed pixels are marked. A colour seen just in unchanged pixels
          // stays free, as those pixels are about to be replaced.
          used[screens[1][at]] = true;
        }
      }
    }
    // The distance from the start is the colour number: with 0 and 1 used and 2 not, the spare is
    // 2.
    const auto spare =
        static_cast<std::uint8_t>(std::find(used.begin(), used.end(), false) - used.begin());
    for (int y = r.top; y < r.top + r.height; ++y) {
      for (int x = r.left; x < r.left + r.width; ++x) {
        const auto at = static_cast<std::size_t>(y * host::screen_width + x);
        // Every unchanged pixel gets the one spare colour, which makes long runs for the coder and
        // cannot be mistaken for a changed pixel.
        coded.pixels.push_back(screens[0][at] == screens[1][at] ? spare : screens[1][at]);
      }
    }
    return coded;
  }();
  return frame;
}

void count_pixels(benchmark::State& state, std::size_t pixels) {
  // The two flags together give elapsed time divided by the count, in seconds: 1000 passes over
  // 50,000 pixels in 0.1 s come to 2e-9, which the library prints as 2n.
  state.counters["ns/pixel"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(pixels),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LzwOurs(benchmark::State& state) {
  const CodedFrame& frame = coded_frame();
  host::GifLzw lzw;
  std::vector<std::uint8_t> bytes;
  for (auto _ : state) {
    // clear() keeps the capacity, so once the first pass has grown the vector, later ones time the
    // coding and not the allocation. It also leaves one pass's bytes for the counter below.
    bytes.clear();
    lzw.encode(frame.pixels, 8, bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
  count_pixels(state, frame.pixels.size());
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LzwOurs)->Unit(benchmark::kMicrosecond);

// giflib's EGifPutLine, row by row as the recorder called it, into memory
// that is thrown away.
void BM_LzwGiflib(benchmark::State& state) {
  const CodedFrame& frame = coded_frame();
  int error = 0;
  // The write callback drops the data but returns the full count, since giflib takes a smaller one
  // as a failed write.
  GifFileType* gif = EGifOpen(
      nullptr, [](GifFileType*, const GifByteType*, int count) { return count; }, &error);
  ColorMapObject* colours = GifMakeMapObject(256, nullptr);
  // The null tests come first, so the screen descriptor is written only with both objects there.
  if (gif == nullptr || colours == nullptr ||
      EGifPutScreenDesc(gif, host::screen_width, host::screen_height, 8, 0, colours) != GIF_OK) {
    state.SkipWithError("giflib could not start a file");
  } else {
    std::vector<GifPixelType> line(frame.pixels.size());
    const host::ScreenRect& r = frame.rect;
    for (auto _ : state) {
      // EGifPutLine takes a pointer to non-const pixels, so it works on a copy, made afresh each
      // pass. That copying is part of the time.
      std::copy(frame.pixels.begin(), frame.pixels.end(), line.begin());
      // Starts a new image and with it a new LZW stream; the rows that follow must add up to
      // exactly r.width * r.height pixels.
      EGifPutImageDesc(gif, r.left, r.top, r.width, r.height, false, nullptr);
      for (int y = 0; y < r.height; ++y) {
        EGifPutLine(gif, line.data() + static_cast<std::size_t>(y * r.width), r.width);
      }
    }
    count_pixels(state, frame.pixels.size());
  }
  if (gif != nullptr) {
    // Reached after a failed start too, so the handle is released on both paths.
    EGifCloseFile(gif, nullptr);
  }
  // giflib keeps its own copy of the map for the file, so this one is still ours to free.
  GifFreeMapObject(colours);
}
BENCHMARK(BM_LzwGiflib)->Unit(benchmark::kMicrosecond);

}  // namespace

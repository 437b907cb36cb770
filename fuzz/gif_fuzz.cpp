// A GIF round trip: frames drawn on the virtual PC (rectangles of colour,
// scattered pixels and palette changes, at any pace) recorded by
// host::GifRecorder, the file decoded with giflib and its images replayed
// over one another as a viewer does. After image i the picture must be
// frame i exactly as the DAC showed it, the recording must hold one image a
// frame in a 320 x 200 screen, and every delay must be the frame's time on
// the machine clock in whole hundredths (the last image's: the mean frame
// time, or one refresh for a single frame).
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "host/desktop/files/gif_recorder.h"
#include "pc/pc.h"
#include "pc/ports.h"
#include "pc/virtual/crt_timing.h"
#include "pc/virtual/machine.h"
#include "pc/virtual/machine_binding.h"

namespace {

using fuzz::check;

constexpr int width = 320;
constexpr int height = 200;
// 320 x 200, one byte a pixel. The video memory is larger than the picture, so loops and random
// positions stop here.
constexpr std::size_t pixels = 64000;
constexpr std::uint64_t ns_per_hundredth = 10'000'000;

using Rgb = std::array<std::uint8_t, 3>;

// A folder of this process's own for the recordings, removed at exit.
class Scratch {
 public:
  // mkdtemp writes the folder's real name over the six X's, so the pattern has to be a writable
  // string and is copied to folder_ after the call.
  Scratch() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "mode13-gif-fuzz-XXXXXX").string();
    check(mkdtemp(pattern.data()) != nullptr, "a scratch folder");
    folder_ = pattern;
  }
  // The error_code overload keeps the destructor from throwing. A failed check aborts, which skips
  // static destructors, so the folder and its recording then stay on disk.
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  // A copy's destructor would remove the folder while the first object still uses it.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  [[nodiscard]] std::filesystem::path file() const { return folder_ / "recording.gif"; }

 private:
  std::filesystem::path folder_;
};

// Six bits to eight, with the top two bits repeated at the bottom so that both ends are reached: 0
// gives 0, 32 gives 130, 63 gives 255.
std::uint8_t widen(std::uint8_t level) {
  return static_cast<std::uint8_t>((level << 2) | (level >> 4));
}

// Looks each pixel's byte up in the DAC, three levels an entry. The result is a copy, so later
// drawing or palette changes leave stored frames alone, and a palette change by itself makes a new
// picture.
std::vector<Rgb> as_shown(pc::Machine& m) {
  const auto screen = m.video_memory();
  const auto dac = m.dac().levels();
  std::vector<Rgb> shown(pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::size_t c = 3U * screen[i];
    shown[i] = {widen(dac[c]), widen(dac[c + 1]), widen(dac[c + 2])};
  }
  return shown;
}

// Makes 0 to 3 edits. With none, the frame equals the one before and must still get its own image.
void draw(pc::Machine& m, fuzz::FuzzInput& in) {
  const auto screen = m.video_memory();
  for (int edit = in.byte() % 4; edit > 0; --edit) {
    switch (in.byte() % 3) {
      case 0: {
        // Scaling keeps the corner on the screen (byte 255 gives x 318, y 199), and the 1 added
        // below makes the rectangle at least one pixel each way.
        const int x0 = in.byte() * width / 256;
        const int y0 = in.byte() * height / 256;
        const int x1 = std::min(width, x0 + 1 + in.byte());
        const int y1 = std::min(height, y0 + 1 + in.byte() % 200);
        const std::uint8_t colour = in.byte();
        for (int y = y0; y < y1; ++y) {
          std::fill(screen.begin() + y * width + x0, screen.begin() + y * width + x1, colour);
        }
        break;
      }
      case 1:
        for (int n = in.byte(); n > 0; --n) {
          // The right side of an assignment is evaluated first, so the colour is taken from the
          // input before the position.
          screen[in.number<std::uint16_t>() % pixels] = in.byte();
        }
        break;
      default: {
        pc::out8(pc::dac_write_index, in.byte());
        for (int n = 3 * (1 + in.byte() % 8); n > 0; --n) {
          pc::out8(pc::dac_data, in.byte());
        }
        break;
      }
    }
  }
}

struct GifClose {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

// Both times are cut to hundredths before subtracting, so rounding does not add up over a
// recording: 15 ms to 24 ms gives 2 - 1 = 1. `to_ns` must not lie before `from_ns`, or the
// unsigned difference wraps.
std::uint16_t delay_between(std::uint64_t from_ns, std::uint64_t to_ns) {
  return static_cast<std::uint16_t>(
      std::min<std::uint64_t>(to_ns / ns_per_hundredth - from_ns / ns_per_hundredth, 0xFFFF));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Scratch scratch;
  fuzz::FuzzInput in(data, size);
  static pc::Machine m;
  const pc::MachineBinding binding(m);
  m.attach(nullptr);
  m.boot();
  // AL's bit 7 is clear, so video memory is cleared and nothing drawn for an earlier input shows
  // in this static machine.
  pc::interrupt(pc::Vector::video_bios, {.ax = 0x0013});

  const std::filesystem::path file = scratch.file();
  std::vector<std::vector<Rgb>> frames;
  std::vector<std::uint64_t> times;
  {
    host::GifRecorder recorder(file.string());
    check(recorder.status().ok(), "the recorder opens its file");
    std::uint64_t now_ns = in.number<std::uint32_t>();
    const int count = 1 + in.byte() % 8;
    for (int f = 0; f < count; ++f) {
      // The first frame is the screen as the mode set left it, at a start time that need not be 0.
      if (f > 0) {
        draw(m, in);
        // A step is up to 65.5 ms in microseconds or up to 429.5 s in units of 100 ns. It may be
        // 0, and stays below the 655.35 s a GIF delay can hold.
        now_ns +=
            in.flag() ? in.number<std::uint16_t>() * 1000ULL : in.number<std::uint32_t>() * 100ULL;
      }
      recorder.frame_drawn(m, now_ns);
      frames.push_back(as_shown(m));
      times.push_back(now_ns);
    }
    check(recorder.frames() == frames.size(), "every frame is taken");
    check(recorder.finish().ok(), "the recording is finished");
  }

  int error = 0;
  const std::unique_ptr<GifFileType, GifClose> gif(DGifOpenFileName(file.c_str(), &error));
  check(gif != nullptr && DGifSlurp(gif.get()) == GIF_OK, "giflib decodes the recording");
  check(gif->SWidth == width && gif->SHeight == height && gif->SColorMap != nullptr,
        "a 320 x 200 screen with a global colour table");
  check(gif->ImageCount == static_cast<int>(frames.size()), "one image a frame");

  // Carried from image to image, since a later image may cover just part of the screen or leave
  // pixels transparent.
  std::vector<Rgb> canvas(pixels);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    check(d.Left >= 0 && d.Top >= 0 && d.Width >= 1 && d.Height >= 1 && d.Left + d.Width <= width &&
              d.Top + d.Height <= height,
          "every image lies on the screen");
    check(i > 0 || (d.Width == width && d.Height == height), "the first image is the whole screen");
    GraphicsControlBlock control{};
    check(DGifSavedExtensionToGCB(gif.get(), i, &control) == GIF_OK, "every image has its control");
    const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
    check(map->ColorCount == 256, "256 colours a table");
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const GifPixelType c = image.RasterBits[y * d.Width + x];
        // giflib sets TransparentColor to -1 when there is none, which no pixel byte equals.
        if (c != control.TransparentColor) {
          const GifColorType rgb = map->Colors[c];
          canvas[static_cast<std::size_t>((d.Top + y) * width + d.Left + x)] = {rgb.Red, rgb.Green,
                                                                                rgb.Blue};
        }
      }
    }
    check(canvas == frames[static_cast<std::size_t>(i)], "the replayed picture is the frame");

    const std::size_t n = frames.size();
    const std::uint64_t shown = times[static_cast<std::size_t>(i)];
    // Times of 0, 30 and 100 ms give delays 3 and 7, then the mean of 50 ms gives 5. A single
    // frame is singled out before the division by n - 1.
    const std::uint64_t next = static_cast<std::size_t>(i) + 1 < n
                                   ? times[static_cast<std::size_t>(i) + 1]
                               : n == 1 ? shown + pc::refresh_ns
                                        : shown + (shown - times[0]) / (n - 1);
    check(control.DelayTime == delay_between(shown, next), "the delay is the frame's clock time");
  }
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  return 0;
}

#include "host/desktop/files/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "host/desktop/files/gif_delays.h"
#include "host/desktop/files/gif_images.h"
#include "host/desktop/files/output_file.h"
#include "host/desktop/files/screen_files.h"
#include "pc/virtual/crt_timing.h"
#include "pc/virtual/machine.h"

namespace host {

namespace {

constexpr int colour_count = 256;
constexpr int colour_bits = 8;
constexpr std::uint8_t loop_forever[] = {1, 0, 0};  // sub-block 1: a loop count of 0
constexpr char netscape_loop_id[] = "NETSCAPE2.0";
constexpr int netscape_loop_id_bytes = 11;

using Dac = GifDac;

struct ColourMapFree {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

std::string gif_error_text(int code) {
  const char* text = GifErrorString(code);
  return text != nullptr ? text : "giflib error " + std::to_string(code);
}

}  // namespace

// One frame is always held back: an image's delay lasts until the next frame
// is drawn, and a GIF writes the delay before the image. The frames go into
// the images' ring as they are taken, and everything else of an image is
// done there.
struct GifRecorder::State {
  std::string path;
  RecordingSettings settings;
  std::string error;
  std::optional<OutputFile> file;
  GifFileType* gif = nullptr;
  int gif_error = E_GIF_SUCCEEDED;
  std::unique_ptr<ColorMapObject, ColourMapFree> colours;
  unsigned threads = 0;
  std::unique_ptr<GifImages> images;

  // The latest frame, in the ring's next slot, when it was not taken: the
  // run's last frame is.
  bool latest_pending = false;
  std::uint64_t frames = 0;  // taken
  std::uint64_t drawn = 0;   // seen, taken or not
  std::uint64_t first_ns = 0;
  std::uint64_t held_ns = 0;

  ~State() { close_gif(); }

  bool open();
  // Not const: it writes to the file through the handle.
  // NOLINTNEXTLINE(readability-make-member-function-const)
  [[nodiscard]] bool start(const Dac& dac);
  // The images' lack of memory, or a failed write, which has named its cause.
  bool images_failed();
  bool close_gif();
  // Not const either: it writes to the file.
  // NOLINTNEXTLINE(readability-make-member-function-const)
  [[nodiscard]] bool put_comment();
  bool fail();
  void take(pc::Machine& machine, std::uint64_t now_ns);
  static int write_bytes(GifFileType* gif, const GifByteType* bytes, int count);
};

int GifRecorder::State::write_bytes(GifFileType* gif, const GifByteType* bytes, int count) {
  State& state = *static_cast<State*>(gif->UserData);
  if (!state.file->write({bytes, static_cast<std::size_t>(count)})) {
    return 0;
  }
  return count;
}

bool GifRecorder::State::open() {
  file.emplace(path,
               settings.new_name ? OutputFile::Creation::new_name : OutputFile::Creation::replace);
  if (!file->ok()) {
    error = file->error();
    file.reset();
    return false;
  }
  colours.reset(GifMakeMapObject(colour_count, nullptr));
  gif_error = E_GIF_ERR_NOT_ENOUGH_MEM;
  gif = colours ? EGifOpen(this, write_bytes, &gif_error) : nullptr;
  if (gif == nullptr) {
    return fail();
  }
  EGifSetGifVersion(gif, true);
  // A run whose disk fills goes on until the images before the failed write
  // are written: with every frame an image, a few dozen frames; otherwise
  // each image stands for two frames or more, and fewer images wait.
  const std::size_t most_ahead = settings.every_frame ? 48 : 8;
  images = std::make_unique<GifImages>(
      threads, most_ahead,
      [this](std::span<const std::uint8_t> bytes) { return file->write(bytes); });
  return true;
}

// The screen, its palette and the loop, written once the first frame gives
// the palette.
// NOLINTNEXTLINE(readability-make-member-function-const)
bool GifRecorder::State::start(const Dac& dac) {
  widen_colours(std::span<GifColorType, colour_count>{colours->Colors, colour_count}, dac);
  return EGifPutScreenDesc(gif, screen_width, screen_height, colour_bits, 0, colours.get()) ==
             GIF_OK &&
         EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, netscape_loop_id_bytes, netscape_loop_id) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof loop_forever, loop_forever) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool GifRecorder::State::images_failed() {
  gif_error = E_GIF_ERR_NOT_ENOUGH_MEM;
  return fail();
}

bool GifRecorder::State::close_gif() {
  images.reset();
  if (gif == nullptr) {
    return true;
  }
  // Writes the trailer, but does not say whether that worked: the file does.
  const bool closed = EGifCloseFile(gif, &gif_error) == GIF_OK;
  gif = nullptr;
  return closed && file->ok();
}

// Whatever went wrong, the recording ends here and leaves no file.
bool GifRecorder::State::fail() {
  if (gif != nullptr && gif->Error != E_GIF_SUCCEEDED) {
    gif_error = gif->Error;
  }
  if (error.empty()) {
    // A failed write has named its cause from the system; otherwise giflib
    // names its own.
    if (file && file->ok()) {
      file->fail(gif_error_text(gif_error));
    }
    error = file ? file->error() : "cannot write " + path + ": " + gif_error_text(gif_error);
  }
  close_gif();
  file.reset();
  return false;
}

// What a reader of the file may want to know: which program, which run, and
// which of its frames, so that a headless run can draw any of them again.
// NOLINTNEXTLINE(readability-make-member-function-const)
bool GifRecorder::State::put_comment() {
  const std::uint64_t last = settings.first_frame + drawn - 1;
  std::string text =
      software_line(settings.software) + "; ticks " + std::to_string(settings.ticks) + "; frames " +
      std::to_string(settings.first_frame) + " to " + std::to_string(last) +
      (settings.every_frame ? ", every frame" : ", at most 50 images a second") + "; " +
      redraw_command({.ticks = settings.ticks,
                      .frames = last,
                      .program = settings.program,
                      .input_log = settings.input_log},
                     "") +
      " draws the last";
  return EGifPutComment(gif, text.c_str()) == GIF_OK;
}

void GifRecorder::State::take(pc::Machine& machine, std::uint64_t now_ns) {
  const auto screen = machine.video_memory().first<screen_pixels>();
  const auto dac = machine.dac().levels();
  ++drawn;
  GifImages::Frame* frame = images->next();
  if (frame == nullptr) {
    images_failed();
    return;
  }
  std::copy(screen.begin(), screen.end(), frame->screen.begin());
  std::copy(dac.begin(), dac.end(), frame->dac.begin());
  // Measured in time, not in rounded hundredths: a frame 20 ms after the
  // last image is at least 2 hundredths after it however each is rounded,
  // and frames at a steady rate are taken at a steady stride.
  if (frames > 0 && !settings.every_frame &&
      now_ns < held_ns + settings.min_delay_hundredths * ns_per_hundredth) {
    // Too soon after the last image for a browser: kept aside only, in case
    // it is the run's last.
    latest_pending = true;
    return;
  }
  latest_pending = false;
  images->keep();
  if (frames == 0) {
    if (!start(frame->dac)) {
      fail();
      return;
    }
    first_ns = now_ns;
  } else {
    images->submit(gif_delay(held_ns, now_ns));
  }
  held_ns = now_ns;
  ++frames;
}

GifRecorder::GifRecorder(std::string path, RecordingSettings settings)
    : state_(std::make_unique<State>()) {
  state_->path = std::move(path);
  state_->threads = settings.threads;
  state_->settings = std::move(settings);
  state_->open();
}

GifRecorder::~GifRecorder() = default;

Status GifRecorder::status() const {
  if (state_->error.empty()) {
    return {};
  }
  return Failure{state_->error};
}
const std::string& GifRecorder::path() const {
  return state_->path;
}
std::uint64_t GifRecorder::frames() const {
  return state_->drawn;
}
std::uint64_t GifRecorder::images() const {
  return state_->frames;
}

void GifRecorder::frame_drawn(pc::Machine& machine, std::uint64_t now_ns) {
  if (state_->gif != nullptr) {
    state_->take(machine, now_ns);
  }
}

Status GifRecorder::finish() {
  if (end_file()) {
    return {};
  }
  return Failure{state_->error};
}

bool GifRecorder::end_file() {
  State& s = *state_;
  if (s.gif == nullptr) {
    if (s.error.empty()) {
      s.error = "the recording of " + s.path + " is already finished";
    }
    return false;
  }
  if (s.frames == 0) {
    s.error = "nothing recorded in " + s.path + ": no frame was drawn";
    return s.fail();
  }
  if (s.latest_pending) {
    // The last image shows the run's last frame, from the time of the
    // frame it stands in for.
    s.images->replace_last_kept();
  }
  // A lone image too is shown no shorter than a browser plays.
  const std::uint64_t lone_ns =
      s.settings.every_frame
          ? pc::refresh_ns
          : std::max<std::uint64_t>(pc::refresh_ns,
                                    s.settings.min_delay_hundredths * ns_per_hundredth);
  const std::uint64_t end_ns = last_image_end_ns(s.first_ns, s.held_ns, s.frames, lone_ns);
  s.images->submit(gif_delay(s.held_ns, end_ns));
  if (!s.images->finish()) {
    return s.images_failed();
  }
  if (!s.put_comment() || !s.close_gif()) {
    return s.fail();
  }
  if (!s.file->commit()) {
    s.error = s.file->error();
    return s.fail();
  }
  s.file.reset();
  return true;
}

}  // namespace host

#include "host/desktop/video/apng_recorder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "host/changed_rect.h"
#include "host/desktop/files/output_file.h"
#include "host/desktop/files/screen_files.h"
#include "host/desktop/video/apng_chunks.h"
#include "host/desktop/video/frame_queue.h"
#include "host/desktop/video/video_timing.h"
#include "host/palette_widening.h"
#include "pc/virtual/machine.h"

namespace host {

namespace {

constexpr std::size_t queued_frames = 8;
// Where acTL's frame count sits: after the signature and IHDR (8 + 25
// bytes), past acTL's own length and type.
constexpr std::int64_t actl_at = 33;
constexpr std::uint16_t longest_delay = 0xFFFF;

using Dac = std::array<std::uint8_t, pc::VgaDac::bytes>;

std::vector<std::uint8_t> animation_control(std::uint32_t frames) {
  std::vector<std::uint8_t> data;
  put_u32(data, frames);
  put_u32(data, 0);  // plays: for ever
  return data;
}

std::vector<std::uint8_t> text(std::string_view keyword, std::string_view value) {
  std::vector<std::uint8_t> data(keyword.begin(), keyword.end());
  data.push_back(0);
  data.insert(data.end(), value.begin(), value.end());
  return data;
}

}  // namespace

struct ApngRecorder::State {
  std::string path;
  RecordingSettings settings;
  std::string error;         // the recording thread's
  std::string worker_error;  // the encoding thread's, read once the queue has failed
  std::optional<OutputFile> file;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  unsigned scale = 1;
  std::vector<int> source_row;  // the screen row each row of the file shows
  Dac palette{};
  FrameTimes times;
  std::uint64_t frames = 0;

  // The encoding thread's: the frame before, and the frame compressed but
  // not yet written (its time lasts until the next one comes).
  std::vector<std::uint8_t> previous = std::vector<std::uint8_t>(screen_pixels);
  std::vector<std::uint8_t> rows;     // filter byte and pixels, row by row
  std::vector<std::uint8_t> pending;  // its zlib stream
  std::vector<std::uint8_t> chunks;
  FrameControl pending_control;
  std::int64_t pending_time = 0;
  bool has_pending = false;
  std::uint32_t sequence = 0;
  std::uint32_t written = 0;
  z_stream zlib{};
  bool zlib_ready = false;

  // Last, so that it stops before anything it uses goes.
  std::unique_ptr<FrameQueue> queue;

  ~State() {
    queue.reset();
    if (zlib_ready) {
      deflateEnd(&zlib);
    }
  }

  bool open();
  bool start(const Dac& dac);
  bool encode(const FrameQueue::Frame& frame, std::string& failure);
  bool compress(const ScreenRect& rect, const std::vector<std::uint8_t>& screen,
                std::string& failure);
  bool write_pending(std::int64_t next_time);
  bool fail(const std::string& cause);
};

bool ApngRecorder::State::fail(const std::string& cause) {
  // The encoding thread stops first: the file is the recording thread's
  // from here on.
  queue.reset();
  if (error.empty()) {
    if (file && file->ok()) {
      file->fail(cause);
    }
    error = file ? file->error() : "cannot write " + path + ": " + cause;
  }
  queue.reset();
  file.reset();
  return false;
}

bool ApngRecorder::State::open() {
  file.emplace(path,
               settings.new_name ? OutputFile::Creation::new_name : OutputFile::Creation::replace);
  if (!file->ok()) {
    error = file->error();
    file.reset();
    return false;
  }
  if (!file->seekable()) {
    return fail(
        "an APNG gives its frame count before its frames, so it cannot go into a "
        "pipe or a device");
  }
  if (deflateInit(&zlib, Z_DEFAULT_COMPRESSION) != Z_OK) {
    return fail("zlib: out of memory");
  }
  zlib_ready = true;
  scale = settings.scale != 0 ? settings.scale : default_video_scale(settings.format);
  width = static_cast<std::uint32_t>(screen_width) * scale;
  // No pixel aspect in a PNG: 4:3 by rows repeated, 240 for 200.
  height = static_cast<std::uint32_t>(settings.aspect ? 240 : screen_height) * scale;
  source_row.resize(height);
  for (std::uint32_t r = 0; r < height; ++r) {
    source_row[r] = static_cast<int>(r * static_cast<std::uint32_t>(screen_height) / height);
  }
  rows.resize((std::size_t{width} + 1) * height);
  pending.resize(deflateBound(&zlib, static_cast<uLong>(rows.size())));
  times = FrameTimes(settings.fps);
  queue = std::make_unique<FrameQueue>(queued_frames, [this](const FrameQueue::Frame& frame) {
    return encode(frame, worker_error);
  });
  return true;
}

// The signature, the header, the palette and what the file is, written once
// the first frame gives the palette.
bool ApngRecorder::State::start(const Dac& dac) {
  palette = dac;
  chunks.assign(std::begin(png_signature), std::end(png_signature));
  std::vector<std::uint8_t> header;
  put_u32(header, width);
  put_u32(header, height);
  // Bit depth 8, colour type 3 (indexed), deflate, filters of method 0, no
  // interlace.
  header.insert(header.end(), {8, 3, 0, 0, 0});
  put_chunk(chunks, "IHDR", header);
  put_chunk(chunks, "acTL", animation_control(0));  // the count, at finish()
  std::vector<std::uint8_t> colours;
  for (const std::uint8_t level : dac) {
    colours.push_back(widen_level(level));
  }
  put_chunk(chunks, "PLTE", colours);
  put_chunk(chunks, "tEXt", text("Software", software_line(settings.software)));
  put_chunk(chunks, "tEXt",
            text("Comment", "ticks " + std::to_string(settings.ticks) + "; from frame " +
                                std::to_string(settings.first_frame) + ", " +
                                std::to_string(settings.fps) + " frames a second; " +
                                settings.program + " --headless --ticks " +
                                std::to_string(settings.ticks) + " --frames N draws frame N"));
  return file->write(chunks) || fail(file->error());
}

// The rectangle's rows of the file, each with filter type 0 (none: the
// usual choice for indexed pixels), deflated as one stream.
bool ApngRecorder::State::compress(const ScreenRect& rect, const std::vector<std::uint8_t>& screen,
                                   std::string& failure) {
  const auto left = static_cast<std::uint32_t>(rect.left) * scale;
  const auto right = static_cast<std::uint32_t>(rect.left + rect.width) * scale;
  std::uint32_t first = height;
  std::uint32_t last = 0;
  for (std::uint32_t r = 0; r < height; ++r) {
    if (source_row[r] >= rect.top && source_row[r] < rect.top + rect.height) {
      first = std::min(first, r);
      last = r;
    }
  }
  std::uint8_t* out = rows.data();
  for (std::uint32_t r = first; r <= last; ++r) {
    *out++ = 0;
    const std::uint8_t* in =
        screen.data() + static_cast<std::ptrdiff_t>(source_row[r]) * screen_width;
    for (std::uint32_t x = left; x < right; ++x) {
      *out++ = in[x / scale];
    }
  }
  deflateReset(&zlib);
  zlib.next_in = rows.data();
  zlib.avail_in = static_cast<uInt>(out - rows.data());
  zlib.next_out = pending.data();
  zlib.avail_out = static_cast<uInt>(pending.size());
  if (deflate(&zlib, Z_FINISH) != Z_STREAM_END) {
    failure = "zlib could not compress a frame";
    return false;
  }
  pending_control = {.width = right - left, .height = last - first + 1, .left = left, .top = first};
  return true;
}

// The frame held back, shown until `next_time`: its fcTL, then its data, as
// IDAT for the first (the picture any PNG reader shows) and fdAT after.
bool ApngRecorder::State::write_pending(std::int64_t next_time) {
  if (!has_pending) {
    return true;
  }
  FrameControl control = pending_control;
  control.sequence = sequence++;
  control.delay_num = static_cast<std::uint16_t>(
      std::clamp<std::int64_t>(next_time - pending_time, 1, longest_delay));
  control.delay_den = static_cast<std::uint16_t>(settings.fps);
  chunks.clear();
  put_chunk(chunks, "fcTL", frame_control_data(control));
  const std::span<const std::uint8_t> data(pending.data(), zlib.total_out);
  if (written == 0) {
    put_chunk(chunks, "IDAT", data);
  } else {
    std::vector<std::uint8_t> frame_data;
    frame_data.reserve(4 + data.size());
    put_u32(frame_data, sequence++);
    frame_data.insert(frame_data.end(), data.begin(), data.end());
    put_chunk(chunks, "fdAT", frame_data);
  }
  has_pending = false;
  ++written;
  return file->write(chunks);
}

// On the encoding thread: the frame before is written now that its time is
// known, and this one compressed in its place.
bool ApngRecorder::State::encode(const FrameQueue::Frame& frame, std::string& failure) {
  if (!write_pending(frame.pts)) {
    failure = file->error();
    return false;
  }
  ScreenRect rect = whole_screen;
  if (written > 0) {
    rect = changed_rect(ScreenPixels{previous.data(), screen_pixels},
                        ScreenPixels{frame.screen.data(), screen_pixels});
    if (rect.width == 0) {
      rect = {0, 0, 1, 1};  // a frame is at least one pixel
    }
  }
  if (!compress(rect, frame.screen, failure)) {
    return false;
  }
  pending_time = frame.pts;
  has_pending = true;
  std::copy(frame.screen.begin(), frame.screen.end(), previous.begin());
  return true;
}

ApngRecorder::ApngRecorder(std::string path, const RecordingSettings& settings)
    : state_(std::make_unique<State>()) {
  state_->path = std::move(path);
  state_->settings = settings;
  state_->open();
}

ApngRecorder::~ApngRecorder() = default;

// The encoding thread's cause, once it has failed: a failed write names the
// system's.
Status ApngRecorder::status() const {
  State& s = *state_;
  if (s.error.empty() && s.queue && s.queue->failed()) {
    s.fail(s.worker_error);
  }
  if (s.error.empty()) {
    return {};
  }
  return Failure{s.error};
}

const std::string& ApngRecorder::path() const {
  return state_->path;
}

std::uint64_t ApngRecorder::frames() const {
  return state_->frames;
}

void ApngRecorder::frame_drawn(pc::Machine& machine, std::uint64_t now_ns) {
  State& s = *state_;
  if (!s.queue || s.queue->failed()) {
    return;
  }
  const auto dac = machine.dac().levels();
  if (s.frames == 0) {
    Dac first{};
    std::copy(dac.begin(), dac.end(), first.begin());
    if (!s.start(first)) {
      return;
    }
  } else if (!std::equal(dac.begin(), dac.end(), s.palette.begin())) {
    s.fail("the palette changed at frame " + std::to_string(s.settings.first_frame + s.frames) +
           ", and an APNG holds one (a .gif or .mkv recording keeps every palette)");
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
  frame->pts = *time;
  s.queue->push();
  ++s.frames;
}

Status ApngRecorder::finish() {
  if (end_file()) {
    return {};
  }
  return Failure{state_->error};
}

bool ApngRecorder::end_file() {
  State& s = *state_;
  if (!s.queue) {
    if (s.error.empty()) {
      s.error = "the recording of " + s.path + " is already finished";
    }
    return false;
  }
  if (s.frames == 0) {
    s.error = "nothing recorded in " + s.path + ": no frame was drawn";
    s.queue.reset();
    s.file.reset();
    return false;
  }
  if (!s.queue->drain()) {
    return s.fail(s.worker_error);
  }
  // The last frame is shown for one frame time.
  s.chunks.clear();
  if (!s.write_pending(s.pending_time + 1)) {
    return s.fail(s.file->error());
  }
  std::vector<std::uint8_t> end;
  put_chunk(end, "IEND", {});
  std::vector<std::uint8_t> count;
  put_chunk(count, "acTL", animation_control(s.written));
  if (!s.file->write(end) || s.file->seek(actl_at, SEEK_SET) != actl_at || !s.file->write(count) ||
      !s.file->commit()) {
    return s.fail(s.file->error());
  }
  s.queue.reset();
  s.file.reset();
  return true;
}

}  // namespace host

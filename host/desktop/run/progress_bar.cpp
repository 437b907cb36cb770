/*
 * Counts drawn frames and keeps a one-line text bar on stderr. frame_drawn counts every frame,
 * even when the bar is disabled, and decides by the steady clock whether to redraw. draw turns the
 * count and the elapsed time into a rate, has format_progress lay the line out in line_, and
 * writes it over the previous one. shown_chars_ ties draw to finish: it holds the widest line so
 * far, which is what finish has to blank.
 */
#include "host/desktop/run/progress_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace host {

namespace {

constexpr std::uint64_t bar_width = 24;

// "m:ss", or "h:mm:ss" from an hour up; rounded up, so that the last frames
// do not claim to take no time.
int format_time_left(double seconds, std::span<char> out) {
  // Rounding comes before the split, so 59.5 seconds becomes 60 and shows as 1:00, not 0:60.
  const auto whole = static_cast<unsigned long long>(std::ceil(seconds));
  const unsigned long long h = whole / 3600;
  const unsigned long long m = whole / 60 % 60;
  const unsigned long long s = whole % 60;
  return h > 0 ? std::snprintf(out.data(), out.size(), "%llu:%02llu:%02llu", h, m, s)
               : std::snprintf(out.data(), out.size(), "%llu:%02llu", m, s);
}

}  // namespace

std::size_t format_progress(const Progress& progress, std::span<char> line) {
  if (line.empty()) {
    return 0;
  }
  // A total of 0 counts as 1 to keep the division below defined, and done is capped so that total
  // - done cannot wrap.
  const std::uint64_t total = std::max<std::uint64_t>(progress.total, 1);
  const std::uint64_t done = std::min(progress.done, total);
  std::array<char, bar_width + 1> bar{};
  // Multiplied before dividing, since done / total is 0 in integers until the end: 233 of 700
  // gives 5592 / 700, so 7 marks.
  const std::uint64_t filled = done * bar_width / total;
  std::fill_n(bar.begin(), filled, '#');
  std::fill(bar.begin() + static_cast<std::ptrdiff_t>(filled), bar.end() - 1, '.');

  // The total's width pads the done count, so the line does not grow as it counts: 5 of 700 prints
  // as "  5/700".
  const int digits = std::snprintf(nullptr, 0, "%llu", static_cast<unsigned long long>(total));
  const double fps = progress.frames_per_second;
  std::array<char, 32> rate{};
  std::array<char, 32> left{};
  if (fps > 0.0) {
    std::snprintf(rate.data(), rate.size(), "%.1f", fps);
    format_time_left(static_cast<double>(total - done) / fps, left);
  } else {
    std::snprintf(rate.data(), rate.size(), "--");
    std::snprintf(left.data(), left.size(), "-:--");
  }
  const int written =
      std::snprintf(line.data(), line.size(), "[%s] %*llu/%llu frames  %s fps  %s left", bar.data(),
                    digits, static_cast<unsigned long long>(done),
                    static_cast<unsigned long long>(total), rate.data(), left.data());
  // snprintf returns the length of the uncut text, or a negative value on error; the caller needs
  // what is really in the buffer, without its terminator.
  return std::min(static_cast<std::size_t>(std::max(written, 0)), line.size() - 1);
}

ProgressBar::ProgressBar(std::uint64_t total_frames, bool enabled)
    : total_(total_frames), enabled_(enabled) {}

void ProgressBar::frame_drawn(pc::Machine& /*machine*/, std::uint64_t /*now_ns*/) {
  ++done_;
  if (!enabled_) {
    return;
  }
  const Clock::time_point now = Clock::now();
  if (done_ == 1) {
    first_frame_ = now;
    draw(now);
  } else if (now - drawn_ >= redraw_interval) {
    draw(now);
  }
}

// The rate counts from the first frame, so the demonstration's set-up does
// not weigh on it.
void ProgressBar::draw(Clock::time_point now) {
  const double seconds = std::chrono::duration<double>(now - first_frame_).count();
  // Frames are counted as gaps: 11 frames with 2 seconds from first to last make 5 fps. The first
  // draw has no gap yet and passes 0.
  const double fps = done_ > 1 && seconds > 0.0 ? static_cast<double>(done_ - 1) / seconds : 0.0;
  const std::size_t chars = format_progress({done_, total_, fps}, line_);
  // Blanks over whatever a longer line left behind.
  const int blanks = static_cast<int>(shown_chars_ > chars ? shown_chars_ - chars : 0);
  std::fprintf(stderr, "\r%.*s%*s", static_cast<int>(chars), line_.data(), blanks, "");
  std::fflush(stderr);
  shown_chars_ = std::max(shown_chars_, chars);
  drawn_ = now;
}

// Zeroing shown_chars_ makes a second call do nothing, as does a bar that never drew.
void ProgressBar::finish() {
  if (shown_chars_ == 0) {
    return;
  }
  std::fprintf(stderr, "\r%*s\r", static_cast<int>(shown_chars_), "");
  std::fflush(stderr);
  shown_chars_ = 0;
}

}  // namespace host

// The frame times of a video recording. The file plays at the run's frames
// a second; each frame drawn gets the number of the frame time nearest to
// the moment the machine clock drew it, counted from the recording's first.
// Headless the clock moves exactly one frame time a frame, so frames and
// frame times correspond one to one; in the window a frame drawn before the
// next frame time is due (--fps faster than the file's rate would allow)
// is passed over.
#pragma once

#include <cstdint>
#include <optional>

namespace host {

class FrameTimes {
 public:
  explicit FrameTimes(std::uint32_t fps = 70) : fps_(fps) {}

  // The frame time of a frame drawn at `now_ns`, or none when it comes no
  // later than the last one taken.
  [[nodiscard]] std::optional<std::int64_t> take(std::uint64_t now_ns) {
    if (!started_) {
      started_ = true;
      first_ns_ = now_ns;
    }
    const std::uint64_t since = now_ns > first_ns_ ? now_ns - first_ns_ : 0;
    // In two parts, so that nothing overflows over years of frames.
    const std::uint64_t seconds = since / ns_per_second;
    const std::uint64_t rest = since % ns_per_second;
    const auto time = static_cast<std::int64_t>(seconds * fps_ +
                                                (rest * fps_ + ns_per_second / 2) / ns_per_second);
    if (taken_ && time <= last_) {
      return std::nullopt;
    }
    taken_ = true;
    last_ = time;
    return time;
  }

 private:
  static constexpr std::uint64_t ns_per_second = 1'000'000'000;
  std::uint64_t fps_;
  bool started_ = false;
  std::uint64_t first_ns_ = 0;
  bool taken_ = false;
  std::int64_t last_ = 0;
};

}  // namespace host

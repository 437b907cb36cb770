// How long each image of a recording is shown. A GIF delay is a whole number
// of hundredths of a second, and a frame of the 70 Hz display lasts 1.43 of
// them, so a delay is never rounded on its own: every image is shown from the
// machine clock's reading (in whole hundredths) when it was drawn to the
// reading when the next one was. The rounding of one delay is made up by the
// next, and the delays of a recording add up to the clock's own time.
#pragma once

#include <algorithm>
#include <cstdint>

namespace host {

inline constexpr std::uint64_t ns_per_hundredth = 10'000'000;
inline constexpr std::uint64_t longest_gif_delay = 0xFFFF;

// The delay of an image drawn at `shown_ns` and followed by one at `next_ns`.
constexpr std::uint16_t gif_delay(std::uint64_t shown_ns, std::uint64_t next_ns) {
  const std::uint64_t from = shown_ns / ns_per_hundredth;
  const std::uint64_t to = std::max(next_ns, shown_ns) / ns_per_hundredth;
  return static_cast<std::uint16_t>(std::min(to - from, longest_gif_delay));
}

// No frame follows the last image, so it is shown for the recording's mean
// frame time (the span from the first frame to the last, over the frames in
// between); then a recording that loops keeps its pace at the seam. A
// recording of one frame shows it for `lone_frame_ns`.
constexpr std::uint64_t last_image_end_ns(std::uint64_t first_ns, std::uint64_t last_ns,
                                          std::uint64_t frames, std::uint64_t lone_frame_ns) {
  if (frames < 2) {
    return last_ns + lone_frame_ns;
  }
  return last_ns + (last_ns - first_ns) / (frames - 1);
}

}  // namespace host

/*
 * Keeps the state of a running machine at multiples of a frame spacing, so that a run can go back
 * to one. The first state taken is stored whole as the base, and each point holds only the blocks
 * that differ from it, so the base must stay unchanged while points exist. poll_ended() takes
 * points and thins them to a memory budget; at_or_before() finds one and restore() rebuilds it.
 * Taking and restoring share the scratch buffers, so the span restore() returns holds only until
 * either runs again.
 */
#include "host/kept_points.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "pc/virtual/machine.h"

#if MODE13_DEFLATE_POINTS
#include <zlib.h>
#endif

namespace host {

namespace {

// pack() and unpack() must agree on this size, as a point stores block numbers and not offsets.
constexpr std::size_t block_bytes = 64;

// Points within this many spacings of the run's frame are never thinned.
constexpr std::uint64_t dense_spacings = 64;

// The blocks of `now` that differ from `base`'s, packed; deflated too
// where that is smaller (the panels' dither halves), through `scratch`.
template <typename Packed>
void pack(std::span<const std::uint8_t> now, std::span<const std::uint8_t> base, Packed& out,
          std::vector<std::uint8_t>& scratch) {
  out.blocks.clear();
  out.bytes.clear();
  out.deflated = false;
  // `base` must be at least as long as `now`. A change at byte 130 stores block 2, bytes 128 to
  // 191; the last block may be shorter.
  for (std::size_t at = 0; at < now.size(); at += block_bytes) {
    const std::size_t n = std::min(block_bytes, now.size() - at);
    if (std::memcmp(now.data() + at, base.data() + at, n) != 0) {
      out.blocks.push_back(static_cast<std::uint32_t>(at / block_bytes));
      out.bytes.insert(out.bytes.end(), now.begin() + static_cast<std::ptrdiff_t>(at),
                       now.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
  }
  // Noted before deflating, since unpack() needs the full length to size its buffer.
  out.raw_bytes = out.bytes.size();
#if MODE13_DEFLATE_POINTS
  if (!out.bytes.empty()) {
    // compressBound() gives the worst case, so the output always has room; compress2() then sets
    // `size` to what it used.
    uLongf size = compressBound(static_cast<uLong>(out.raw_bytes));
    scratch.resize(size);
    if (compress2(scratch.data(), &size, out.bytes.data(), static_cast<uLong>(out.raw_bytes),
                  Z_BEST_SPEED) == Z_OK &&
        size < out.raw_bytes) {
      out.bytes.assign(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(size));
      out.deflated = true;
    }
  }
#else
  static_cast<void>(scratch);
#endif
  // Packed::size() counts capacity, so slack left here would be charged to the budget.
  out.blocks.shrink_to_fit();
  out.bytes.shrink_to_fit();
}

template <typename Packed>
void unpack(const Packed& packed, std::span<const std::uint8_t> base, std::span<std::uint8_t> out,
            std::vector<std::uint8_t>& scratch) {
  std::span<const std::uint8_t> bytes = packed.bytes;
#if MODE13_DEFLATE_POINTS
  if (packed.deflated) {
    scratch.assign(packed.raw_bytes, 0);
    uLongf size = static_cast<uLongf>(packed.raw_bytes);
    static_cast<void>(uncompress(scratch.data(), &size, packed.bytes.data(),
                                 static_cast<uLong>(packed.bytes.size())));
    bytes = scratch;  // whole: what did not come out stays 0
  }
#else
  static_cast<void>(scratch);
#endif
  // Starts from the whole base and lays the stored blocks over it. `from` walks the packed bytes
  // in the order pack() wrote them, so the block list must keep its order.
  std::copy(base.begin(), base.end(), out.begin());
  std::size_t from = 0;
  for (const std::uint32_t block : packed.blocks) {
    const std::size_t at = std::size_t{block} * block_bytes;
    const std::size_t n = std::min({block_bytes, out.size() - at, bytes.size() - from});
    std::memcpy(out.data() + at, bytes.data() + from, n);
    from += n;
  }
}

// How long a point resists thinning: the number of times its place in the
// spacing's sequence halves evenly.
unsigned level(std::uint64_t frame, std::uint64_t spacing) {
  // With a spacing of 10, frame 70 is place 7 and has level 0, while frame 80 is place 8 and has
  // level 3. Frame 0 would count as the highest level, but poll_ended() never keeps it.
  return static_cast<unsigned>(std::countr_zero(frame / spacing));
}

// The numbers are unsigned, so the smaller must be taken from the larger or the result would wrap.
std::uint64_t distance(std::uint64_t a, std::uint64_t b) {
  return a > b ? a - b : b - a;
}

}  // namespace

std::size_t KeptPoints::Packed::size() const {
  return blocks.capacity() * sizeof(std::uint32_t) + bytes.capacity();
}

std::size_t KeptPoints::Point::size() const {
  // With the tree node's pointers and key around it.
  constexpr std::size_t node_bytes = 48;
  return sizeof(Point) + node_bytes + video.size() + text.size() + program.size();
}

KeptPoints::KeptPoints(const Keeping& keeping)
    : keeping_(keeping),
      scratch_(std::make_unique<pc::MachineState>()),
      scratch_program_(keeping.program.state_bytes) {
  // poll_ended() and level() divide by the spacing, so zero becomes 1.
  keeping_.spacing = std::max<std::uint64_t>(keeping_.spacing, 1);
}

void KeptPoints::poll_ended(const pc::Machine& machine, std::size_t events) {
  const std::uint64_t frame = machine.moment().keyboard_polls;
  // After a restore the run passes the same frames again, and a point already held is left as it
  // is. The program's keep() comes last, so it is asked only for a frame that would be taken.
  if (frame == 0 || frame % keeping_.spacing != 0 || points_.contains(frame) ||
      !keeping_.program.keep(frame, scratch_program_)) {
    return;
  }
  machine.save(*scratch_);
  // Gone on from, this poll is made again, and counted then.
  --scratch_->devices.moment.keyboard_polls;
  // The first point is packed against a copy of itself and so stores no blocks.
  if (!base_) {
    base_ = std::make_unique<pc::MachineState>(*scratch_);
    base_program_ = scratch_program_;
  }
  Point point;
  point.events = events;
  point.devices = scratch_->devices;
  pack(scratch_->video_memory, base_->video_memory, point.video, scratch_bytes_);
  pack(scratch_->text_memory, base_->text_memory, point.text, scratch_bytes_);
  pack(scratch_program_, base_program_, point.program, scratch_bytes_);
  points_bytes_ += point.size();
  points_.emplace(frame, std::move(point));
  thin_out(frame);
}

std::optional<KeptPoints::Found> KeptPoints::at_or_before(std::uint64_t frame) const {
  // upper_bound() finds the first point past `frame`, and the one before it is the answer: with
  // points at 60 and 120, asking for 119 gives 60, 120 gives 120, and 59 gives nothing.
  auto after = points_.upper_bound(frame);
  if (after == points_.begin()) {
    return std::nullopt;
  }
  --after;
  return Found{.frame = after->first, .events = after->second.events};
}

std::span<const std::uint8_t> KeptPoints::restore(std::uint64_t frame, pc::Machine& machine) {
  // at() throws for a frame that holds no point, so ask at_or_before() first. Where a point
  // exists, base_ does too.
  const Point& point = points_.at(frame);
  unpack(point.video, base_->video_memory, scratch_->video_memory, scratch_bytes_);
  unpack(point.text, base_->text_memory, scratch_->text_memory, scratch_bytes_);
  scratch_->devices = point.devices;
  machine.restore(*scratch_);
  unpack(point.program, base_program_, scratch_program_, scratch_bytes_);
  return scratch_program_;
}

void KeptPoints::forget_from(std::uint64_t frame) {
  // The base stays even when its own point goes, since earlier points and later ones are packed
  // against it.
  for (auto it = points_.lower_bound(frame); it != points_.end(); it = points_.erase(it)) {
    points_bytes_ -= it->second.size();
  }
}

std::vector<std::uint64_t> KeptPoints::frames() const {
  std::vector<std::uint64_t> frames;
  frames.reserve(points_.size());
  for (const auto& [frame, point] : points_) {
    frames.push_back(frame);
  }
  return frames;
}

std::size_t KeptPoints::bytes() const {
  // The base counts towards the budget too, though thinning cannot free it.
  const std::size_t base =
      base_ ? sizeof(pc::MachineState) + base_program_.capacity() : std::size_t{0};
  return points_bytes_ + base;
}

void KeptPoints::thin_out(std::uint64_t current) {
  const std::uint64_t dense = dense_spacings * keeping_.spacing;
  // The last point is kept even when it alone is over the budget.
  while (bytes() > keeping_.budget_bytes && points_.size() > 1) {
    // The lowest level far from the run's frame, the farthest of those; if
    // every point is near, the farthest of all but the one just taken.
    auto victim = points_.end();
    unsigned victim_level = std::numeric_limits<unsigned>::max();
    std::uint64_t victim_distance = 0;
    for (auto it = points_.begin(); it != points_.end(); ++it) {
      const std::uint64_t d = distance(it->first, current);
      // With a spacing of 10 and the run at frame 2000, points from 1360 on are passed over. Of
      // the older ones 10 goes first, then 30, and 20 only once the odd places are gone, so old
      // points grow sparser evenly.
      if (d <= dense) {
        continue;
      }
      const unsigned l = level(it->first, keeping_.spacing);
      if (l < victim_level || (l == victim_level && d > victim_distance)) {
        victim = it;
        victim_level = l;
        victim_distance = d;
      }
    }
    if (victim == points_.end()) {
      for (auto it = points_.begin(); it != points_.end(); ++it) {
        const std::uint64_t d = distance(it->first, current);
        // The point just taken is in the map at distance 0, so with two points or more another one
        // is found here.
        if (it->first != current && d > victim_distance) {
          victim = it;
          victim_distance = d;
        }
      }
    }
    // Must come before erase(), which ends the point whose size is taken off.
    points_bytes_ -= victim->second.size();
    points_.erase(victim);
  }
}

}  // namespace host

#include "host/desktop/run/frame_shots.h"

#include <utility>

#include "pc/virtual/machine.h"

namespace host {

FrameShots::FrameShots(const std::vector<FrameShot>& shots, PictureOrigin origin)
    : origin_(std::move(origin)) {
  shots_.reserve(shots.size());
  for (const FrameShot& shot : shots) {
    shots_.push_back({.asked = shot, .file = nullptr, .taken = false});
  }
}

bool FrameShots::open() {
  for (Shot& shot : shots_) {
    shot.file = std::make_unique<OutputFile>(shot.asked.path);
    if (!shot.file->ok()) {
      error_ = shot.file->error();
      return false;
    }
  }
  return true;
}

void FrameShots::frame_drawn(pc::Machine& machine, std::uint64_t /*now_ns*/) {
  const std::uint64_t polls = machine.moment().keyboard_polls;
  for (Shot& shot : shots_) {
    if (shot.asked.at != polls) {
      continue;
    }
    if (shot.taken) {
      // Drawn again by a pass made from boot: its picture replaces the
      // first one, in a temporary of its own.
      shot.file = std::make_unique<OutputFile>(shot.asked.path);
    }
    shot.taken = true;
    PictureOrigin origin = origin_;
    origin.frames = polls;
    // A failed write is kept in the file and told when the run finishes.
    static_cast<void>(write_png(*shot.file, screen_image(machine), origin));
  }
}

bool FrameShots::finish(std::uint64_t last_frame, std::string& error) {
  // All of them or none: one that cannot be written takes the others'
  // temporaries with it, so the shots asked for are there together or not
  // at all.
  for (const Shot& shot : shots_) {
    // (A shot taken in a pass that a step back undid, past its new end, is
    // not this run's.)
    if (!shot.taken || shot.asked.at > last_frame) {
      error = "no screenshot " + shot.asked.path + ": the run ended at frame " +
              std::to_string(last_frame) + ", before frame " + std::to_string(shot.asked.at);
    } else if (!shot.file->ok()) {
      error = shot.file->error();
    } else {
      continue;
    }
    shots_.clear();
    return false;
  }
  for (Shot& shot : shots_) {
    if (const Status committed = shot.file->commit(); !committed) {
      error = committed.error();
      shots_.clear();
      return false;
    }
  }
  shots_.clear();
  return true;
}

}  // namespace host

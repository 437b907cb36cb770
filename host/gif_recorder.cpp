/*
 * Stores the path and a fixed error text and records nothing: ok() and finish() return false, and
 * error() tells a caller why.
 */
#include "host/gif_recorder.h"

namespace host {

// Placeholder until the recorder lands: it refuses to start.
struct GifRecorder::State {
  std::string path;
  std::string error;
};

GifRecorder::GifRecorder(std::string path) : state_(std::make_unique<State>()) {
  state_->path = std::move(path);
  state_->error = "recording is not built yet";
}
// Defaulted here because the unique_ptr needs State to be complete to delete it.
GifRecorder::~GifRecorder() = default;
bool GifRecorder::ok() const { return false; }
const std::string& GifRecorder::error() const { return state_->error; }
const std::string& GifRecorder::path() const { return state_->path; }
std::uint64_t GifRecorder::frames() const { return 0; }
void GifRecorder::frame_drawn(pc::Machine& /*machine*/, std::uint64_t /*now_ns*/) {}
bool GifRecorder::finish() { return false; }

}  // namespace host

// A build without FFmpeg's libraries: no video, said in one line.
#include "host/desktop/video/video_recorder.h"

namespace host {

struct VideoRecorder::State {
  std::string path;
  std::string error;
};

VideoRecorder::VideoRecorder(std::string path, const RecordingSettings& settings)
    : state_(std::make_unique<State>()) {
  // Built before the move below: the message needs the characters of `path`, and once moved from,
  // the string could no longer be relied on to name the file.
  state_->error = "cannot write " + path + ": this build of mode13 has no video (" +
                  std::string(format_name(settings.format)) +
                  " needs FFmpeg's libraries when it is built)";
  state_->path = std::move(path);
}

VideoRecorder::~VideoRecorder() = default;

// A failure from construction on, with the same text finish() gives, so a caller that checks
// before the first frame learns the cause at once.
Status VideoRecorder::status() const {
  return Failure{state_->error};
}
const std::string& VideoRecorder::path() const {
  return state_->path;
}
std::uint64_t VideoRecorder::frames() const {
  return 0;
}
void VideoRecorder::frame_drawn(pc::Machine& /*machine*/, std::uint64_t /*now_ns*/) {}
Status VideoRecorder::finish() {
  return Failure{state_->error};
}

std::unique_ptr<Recorder> open_video_recorder(std::string path, const RecordingSettings& settings) {
  return std::make_unique<VideoRecorder>(std::move(path), settings);
}

}  // namespace host

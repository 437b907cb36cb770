// The video module's entry point: a VideoRecorder under a name dlsym finds.
#include "host/desktop/video/video_module.h"
#include "host/desktop/video/video_recorder.h"

extern "C" [[gnu::visibility("default")]] void mode13_open_video_recorder(
    std::string path, const host::RecordingSettings& settings,
    std::unique_ptr<host::Recorder>& recorder) {
  recorder = std::make_unique<host::VideoRecorder>(std::move(path), settings);
}

// The entry point has the type the executable looks it up by.
static_assert(std::is_same_v<decltype(&mode13_open_video_recorder), host::OpenVideoRecorder>);

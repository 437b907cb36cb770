// The seam between mode13 and its video module (mode13-video.so, beside the
// executable): the module's one entry point, by name and type. mode13 loads
// the module, and with it FFmpeg's libraries and the hundred-odd libraries
// they bring, only when a video file is asked for: loading them costs every
// run some 50 ms before its first frame.
#pragma once

#include <memory>
#include <string>

#include "host/desktop/files/recorder.h"

namespace host {

inline constexpr const char* video_module_file = "mode13-video.so";
inline constexpr const char* video_module_entry = "mode13_open_video_recorder";

// open_video_recorder, as the module exports it.
using OpenVideoRecorder = void (*)(std::string path, const RecordingSettings& settings,
                                   std::unique_ptr<Recorder>& recorder);

}  // namespace host

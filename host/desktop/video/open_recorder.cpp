/*
 * Chooses the recorder class by format: the three video formats share open_video_recorder, while
 * APNG and GIF recorders are constructed directly.
 */
#include "host/desktop/video/open_recorder.h"

#include "host/desktop/files/gif_recorder.h"
#include "host/desktop/video/apng_recorder.h"
#include "host/desktop/video/video_recorder.h"

namespace host {

std::unique_ptr<Recorder> open_recorder(std::string path, const RecordingSettings& settings) {
  switch (settings.format) {
    case RecordingFormat::mp4:
    case RecordingFormat::webm:
    case RecordingFormat::mkv: return open_video_recorder(std::move(path), settings);
    case RecordingFormat::apng: return std::make_unique<ApngRecorder>(std::move(path), settings);
    // Leaves the switch, so that the return below also serves a value outside the listed cases.
    case RecordingFormat::gif: break;
  }
  return std::make_unique<GifRecorder>(std::move(path), settings);
}

}  // namespace host

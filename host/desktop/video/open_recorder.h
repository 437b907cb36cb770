// The recorder a file's format asks for: GIF (files/), MP4, WebM, Matroska
// and APNG (here).
#pragma once

#include <memory>
#include <string>

#include "host/desktop/files/recorder.h"

namespace host {

// The recorder for `settings.format`, its file opened (check status()).
[[nodiscard]] std::unique_ptr<Recorder> open_recorder(std::string path,
                                                      const RecordingSettings& settings);

}  // namespace host

// open_video_recorder for mode13 itself: loads the video module from beside
// the executable (once; it stays loaded, since the recorders it makes live
// in it).
#include "host/desktop/video/video_module.h"

#include <dlfcn.h>

#include <string>

#include "host/desktop/process/module_file.h"
#include "host/desktop/video/video_recorder.h"

namespace host {

namespace {

// A recording that could not start, for want of the module.
class UnloadedRecorder final : public Recorder {
 public:
  UnloadedRecorder(std::string path, std::string error)
      : path_(std::move(path)), error_(std::move(error)) {}
  [[nodiscard]] Status status() const override { return Failure{error_}; }
  [[nodiscard]] const std::string& path() const override { return path_; }
  [[nodiscard]] std::uint64_t frames() const override { return 0; }
  void frame_drawn(pc::Machine& /*machine*/, std::uint64_t /*now_ns*/) override {}
  [[nodiscard]] Status finish() override { return Failure{error_}; }

 private:
  std::string path_;
  std::string error_;
};

OpenVideoRecorder load_video_module(std::string& error) {
  static OpenVideoRecorder entry = nullptr;
  static std::string failure;
  if (entry == nullptr && failure.empty()) {
    std::string why;
    void* module = open_module(video_module_file, MODE13_INSTALLED_VIDEO_MODULE, why);
    if (module == nullptr) {
      failure = "cannot load video recording (" + why + ")";
    } else {
      entry = reinterpret_cast<OpenVideoRecorder>(::dlsym(module, video_module_entry));
      if (entry == nullptr) {
        failure = std::string(video_module_file) + " has no " + video_module_entry;
      }
    }
  }
  error = failure;
  return entry;
}

}  // namespace

std::unique_ptr<Recorder> open_video_recorder(std::string path, const RecordingSettings& settings) {
  std::string error;
  const OpenVideoRecorder entry = load_video_module(error);
  std::unique_ptr<Recorder> recorder;
  if (entry != nullptr) {
    entry(path, settings, recorder);
  }
  if (recorder == nullptr) {
    std::string line = "cannot write " + path + ": " + error;
    return std::make_unique<UnloadedRecorder>(std::move(path), std::move(line));
  }
  return recorder;
}

}  // namespace host

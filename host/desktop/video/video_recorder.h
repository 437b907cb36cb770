// The video recorder: every frame drawn becomes one frame of an MP4 (H.264,
// yuv420p), a WebM (VP9, yuv420p) or a Matroska file (FFV1 in RGB,
// lossless), through FFmpeg's libraries, at the run's frames a second of
// emulated time. Written under a temporary name and renamed by finish(),
// as every output is.
//
// The frames go to an encoding thread in order (frame_queue.h), which
// widens each through its DAC, scales it (nearest neighbour), converts it
// for the codec and writes the packets; the codec may use threads of its
// own too. A build without FFmpeg says so in status() instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/desktop/files/recorder.h"

namespace host {

class VideoRecorder final : public Recorder {
 public:
  // `settings.format` is mp4, webm or mkv.
  VideoRecorder(std::string path, const RecordingSettings& settings);
  ~VideoRecorder() override;

  [[nodiscard]] Status status() const override;
  [[nodiscard]] const std::string& path() const override;
  [[nodiscard]] std::uint64_t frames() const override;
  // Copies the frame for the encoding thread; waits only when that thread
  // is a whole queue behind.
  void frame_drawn(pc::Machine& machine, std::uint64_t now_ns) override;
  [[nodiscard]] Status finish() override;

 private:
  struct State;
  // finish()'s steps; false with the cause in the state's error.
  [[nodiscard]] bool end_file();

  std::unique_ptr<State> state_;
};

// A VideoRecorder, its file opened (check status()). mode13 itself has
// this from its video module (video_module.h), so that only a run that
// records a video loads FFmpeg's libraries.
[[nodiscard]] std::unique_ptr<Recorder> open_video_recorder(std::string path,
                                                            const RecordingSettings& settings);

}  // namespace host

#ifdef MODE13_HAVE_WINDOW

#include "host/desktop/window/window_commands.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/fresh_machine.h"
#include "tests/support/subprocess.h"

namespace {

// The test process in a folder of its own, under a file-size limit, for as
// long as the object lives; SIGXFSZ ignored, so a write past the limit fails
// with EFBIG as under `ulimit -f` in a shell that mode13 was started from.
class SizeLimitedFolder {
 public:
  explicit SizeLimitedFolder(rlim_t bytes) : previous_folder_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder_.path());
    ::getrlimit(RLIMIT_FSIZE, &previous_limit_);
    const rlimit limit{std::min(bytes, previous_limit_.rlim_max), previous_limit_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    previous_handler_ = ::signal(SIGXFSZ, SIG_IGN);
  }
  SizeLimitedFolder(const SizeLimitedFolder&) = delete;
  SizeLimitedFolder& operator=(const SizeLimitedFolder&) = delete;
  ~SizeLimitedFolder() {
    ::signal(SIGXFSZ, previous_handler_);
    ::setrlimit(RLIMIT_FSIZE, &previous_limit_);
    std::filesystem::current_path(previous_folder_);
  }
  [[nodiscard]] const test_support::ScratchFolder& folder() const { return folder_; }

 private:
  test_support::ScratchFolder folder_;
  std::filesystem::path previous_folder_;
  rlimit previous_limit_{};
  sighandler_t previous_handler_ = SIG_DFL;
};

// F9's recording stops at the first write that fails, says why, and leaves
// no file; the demonstration goes on.
TEST(RecordingSwitch, AFailedWriteEndsTheRecordingAtOnceWithItsCause) {
  test_support::FreshMachine machine;
  const SizeLimitedFolder limited(20000);
  host::RecordingSwitch recording;
  testing::internal::CaptureStderr();
  recording.toggle(1);
  const bool started = recording.recording();
  int frames = 0;
  for (; frames < 100 && recording.recording(); ++frames) {
    for (std::size_t i = 0; i < 64000; ++i) {
      machine.video_memory()[i] =
          static_cast<std::uint8_t>(i * 31 + static_cast<std::size_t>(frames) * 7);
    }
    recording.frame_drawn(machine, static_cast<std::uint64_t>(frames) * 14'285'714);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(started);
  EXPECT_FALSE(recording.recording());
  EXPECT_LT(frames, 10);  // every frame is about 40 KB of LZW
  EXPECT_EQ(err,
            "mode13: recording mode13-0000.gif (F9 stops)\n"
            "mode13: cannot write mode13-0000.gif: File too large\n");
  EXPECT_TRUE(limited.folder().entries().empty());
}

// F12 and F9 take the first number that neither exists nor is one of the
// run's own outputs, which exist only once the run has finished them.
TEST(WindowCommands, NumberedNamesPassOverTheRunsOwnOutputs) {
  test_support::FreshMachine machine;
  const SizeLimitedFolder here(RLIM_INFINITY);
  host::Options options;
  options.screenshot = "mode13-0000.png";
  options.record = "./mode13-0000.gif";
  options.dump = "mode13-0001.gif";
  const std::vector<host::OutputTarget> taken = host::run_outputs(options);
  testing::internal::CaptureStderr();
  EXPECT_EQ(host::save_screenshot(machine, {.ticks = 1, .frames = 1}, taken),
            "screenshot mode13-0001.png");
  host::RecordingSwitch recording(taken);
  recording.toggle(1);
  recording.frame_drawn(machine, 0);
  recording.toggle(2);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "mode13: screenshot mode13-0001.png\n"
            "mode13: recording mode13-0002.gif (F9 stops)\n"
            "mode13: recorded 1 frames in mode13-0002.gif\n");
  EXPECT_EQ(here.folder().entries(),
            (std::vector<std::string>{"mode13-0001.png", "mode13-0002.gif"}));
}

}  // namespace

#endif  // MODE13_HAVE_WINDOW

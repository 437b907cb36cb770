#ifdef MODE13_HAVE_WINDOW

#include "host/desktop/window/window_commands.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "host/desktop/files/output_file.h"
#include "host/desktop/files/recording_format.h"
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

// F9 records in the format the settings name (--record-format), into the
// first free name with its extension.
TEST(RecordingSwitch, RecordsInTheFormatAsked) {
  for (const host::RecordingFormat format :
       {host::RecordingFormat::gif, host::RecordingFormat::mp4, host::RecordingFormat::webm,
        host::RecordingFormat::mkv, host::RecordingFormat::apng}) {
    if (!host::format_built(format)) {
      continue;
    }
    const std::string name = "mode13-0000" + std::string(host::format_extension(format));
    SCOPED_TRACE(name);
    test_support::FreshMachine machine;
    const SizeLimitedFolder here(RLIM_INFINITY);
    host::RecordingSwitch recording({}, {.format = format});
    testing::internal::CaptureStderr();
    recording.toggle(1);
    for (std::uint64_t frame = 0; frame < 3; ++frame) {
      machine.video_memory()[frame] = 9;
      recording.frame_drawn(machine, frame * 14'285'714);
    }
    recording.toggle(4);
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "mode13: recording " + name + " (F9 stops)\nmode13: recorded 3 frames in " + name + "\n");
    EXPECT_EQ(here.folder().entries(), std::vector<std::string>{name});
    EXPECT_EQ(host::format_of_path(name), format);
  }
}

// Runs `check` as the test's user, and again in a child as an unprivileged
// user when the test is root (the folder handed to that user first): root
// passes checks of permissions that others fail. `check` says what went
// wrong, or nothing.
void as_each_user(const std::filesystem::path& folder, const std::function<std::string()>& check) {
  EXPECT_EQ(check(), "") << "as the test's user";
  if (::geteuid() != 0) {
    return;
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    ::lchown(entry.path().c_str(), test_support::unprivileged_id, test_support::unprivileged_id);
  }
  ::lchown(folder.c_str(), test_support::unprivileged_id, test_support::unprivileged_id);
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    std::string said = "cannot become an unprivileged user";
    if (::setresgid(test_support::unprivileged_id, test_support::unprivileged_id,
                    test_support::unprivileged_id) == 0 &&
        ::setresuid(test_support::unprivileged_id, test_support::unprivileged_id,
                    test_support::unprivileged_id) == 0) {
      said = check();
    }
    static_cast<void>(::write(pipe_ends[1], said.data(), said.size()));
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  std::string said;
  char buffer[256];
  for (ssize_t n = 0; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    said.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(said, "") << "as an unprivileged user";
}

bool is_link(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
}

// A link planted under the next free name, even one that leads nowhere yet,
// is a taken name: F12 and F9 pass over it and never create what it names.
TEST(WindowCommands, APlantedLinkIsATakenNameAndIsNeverFollowed) {
  test_support::FreshMachine machine;
  const SizeLimitedFolder here(RLIM_INFINITY);
  std::filesystem::create_directory("elsewhere");
  std::filesystem::create_symlink("elsewhere/planted.png", "mode13-0000.png");
  std::filesystem::create_symlink("elsewhere/planted.gif", "mode13-0000.gif");
  as_each_user(here.folder().path(), [&machine]() -> std::string {
    testing::internal::CaptureStderr();
    const std::string shot = host::save_screenshot(machine, {.ticks = 1, .frames = 1}, {});
    host::RecordingSwitch recording;
    const std::string started = recording.toggle(1);
    recording.frame_drawn(machine, 0);
    static_cast<void>(recording.toggle(2));
    static_cast<void>(testing::internal::GetCapturedStderr());
    std::string wrong;
    if (shot != "screenshot mode13-0001.png" || started != "recording mode13-0001.gif (F9 stops)") {
      wrong += "named " + shot + ", " + started + "; ";
    }
    for (const char* made : {"elsewhere/planted.png", "elsewhere/planted.gif"}) {
      if (std::filesystem::exists(made)) {
        wrong += std::string(made) + " was made through the link; ";
      }
    }
    if (!is_link("mode13-0000.png") || !is_link("mode13-0000.gif")) {
      wrong += "a link was replaced; ";
    }
    std::filesystem::remove("mode13-0001.png");
    std::filesystem::remove("mode13-0001.gif");
    return wrong;
  });
}

// A link planted under the chosen name between the choice and the end of
// the writing: the file is not made through it, nor over it, and no
// temporary stays.
TEST(WindowCommands, ALinkPlantedWhileTheFileIsWrittenIsLeftAlone) {
  const SizeLimitedFolder here(RLIM_INFINITY);
  std::filesystem::create_directory("elsewhere");
  as_each_user(here.folder().path(), []() -> std::string {
    std::string wrong;
    {
      host::OutputFile file("mode13-0007.png", host::OutputFile::Creation::new_name);
      const std::uint8_t byte = 1;
      std::filesystem::create_symlink("elsewhere/planted.png", "mode13-0007.png");
      if (!file.write({&byte, 1}) || file.commit()) {
        wrong += "the file was committed over the link; ";
      }
      if (file.error() != "cannot write mode13-0007.png: File exists") {
        wrong += "said \"" + file.error() + "\"; ";
      }
    }
    if (std::filesystem::exists("elsewhere/planted.png") || !is_link("mode13-0007.png")) {
      wrong += "the link was followed or replaced; ";
    }
    std::filesystem::remove("mode13-0007.png");
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      if (entry.path().filename() != "elsewhere") {
        wrong += "left " + entry.path().filename().string() + "; ";
      }
    }
    return wrong;
  });
}

}  // namespace

#endif  // MODE13_HAVE_WINDOW

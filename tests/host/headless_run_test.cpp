#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/driver.h"
#include "fast/driver.h"
#include "host/desktop/command_line/command_line.h"
#include "host/desktop/run/run.h"
#include "host/palette_widening.h"
#include "tests/host/png_text.h"
#include "tests/support/sha256.h"
#include "tests/support/subprocess.h"

namespace {

using test_support::read_file;
using test_support::run_program;
using test_support::ScratchFolder;
using test_support::sha256_hex;

std::vector<unsigned char> dump_of(std::uint32_t ticks, std::uint32_t frames,
                                   const ScratchFolder& folder, int (*program)() = demo::main) {
  const std::string path = (folder.path() / "dump.bin").string();
  host::Options options;
  options.headless = true;
  options.ticks = ticks;
  options.frames = frames;
  options.dump = path;
  EXPECT_EQ(host::run(options, program), host::exit_ok);
  return read_file(path);
}

// The dumps of three runs made by an independent implementation of the same
// system; every truncation, wrap and draw order decides these bytes.
TEST(HeadlessRun, DumpsEqualTheIndependentReferenceRuns) {
  const struct {
    std::uint32_t ticks;
    std::uint32_t frames;
    const char* sha256;
  } runs[] = {
      {12345, 1, "15dbaef3d1e3bddc5f6aa18a860ca7d5464bd8ad6f7ef8900438183b93444e9c"},
      {12345, 100, "d356e9a1de9233a1c2524a6c6cf098ef008180001abb613b95c1df8a22562b83"},
      {0, 1000, "edc469138d409556e1e4cf220a49f8beea55818895a85e1ca1bd10cbb3af492b"},
  };
  for (const auto& r : runs) {
    for (int (*program)() : {demo::main, fast::main}) {
      SCOPED_TRACE("ticks " + std::to_string(r.ticks) + " frames " + std::to_string(r.frames) +
                   (program == fast::main ? ", fast path" : ", literal procedures"));
      const ScratchFolder folder;
      const std::vector<unsigned char> dump = dump_of(r.ticks, r.frames, folder, program);
      ASSERT_EQ(dump.size(), 64768U);
      EXPECT_EQ(sha256_hex(dump), r.sha256);
    }
  }
}

TEST(HeadlessRun, SameTicksAndFramesGiveIdenticalFilesThroughTheCommandLineOnEitherPath) {
  const ScratchFolder folder;
  const std::vector<std::string> args = {MODE13_BINARY, "--headless", "--ticks",
                                         "777",         "--frames",   "30"};
  auto first = args;
  first.insert(first.end(), {"--dump", "a.bin", "--screenshot", "a.png"});
  auto second = args;
  second.insert(second.end(), {"--dump", "b.bin", "--screenshot", "b.png"});
  auto plain = args;
  plain.insert(plain.end(), {"--plain", "--dump", "c.bin"});
  ASSERT_EQ(run_program(first, folder.path()).status, 0);
  ASSERT_EQ(run_program(second, folder.path()).status, 0);
  ASSERT_EQ(run_program(plain, folder.path()).status, 0);
  EXPECT_EQ(folder.entries(),
            (std::vector<std::string>{"a.bin", "a.png", "b.bin", "b.png", "c.bin"}));
  const auto a = read_file(folder.path() / "a.bin");
  EXPECT_EQ(a.size(), 64768U);
  EXPECT_EQ(a, read_file(folder.path() / "b.bin"));
  EXPECT_EQ(a, read_file(folder.path() / "c.bin"));  // the literal procedures
  EXPECT_EQ(read_file(folder.path() / "a.png"), read_file(folder.path() / "b.png"));
}

// The fast path's helper threads change nothing in the files: a recording
// (every frame) and the dump with one thread and with several.
TEST(HeadlessRun, OneThreadAndManyGiveIdenticalFiles) {
  const ScratchFolder folder;
  for (const char* threads : {"1", "2", "5"}) {
    const std::string name = std::string("t") + threads;
    ASSERT_EQ(
        run_program({MODE13_BINARY, "--headless", "--ticks", "4242", "--frames", "120", "--threads",
                     threads, "--record", name + ".gif", "--dump", name + ".bin"},
                    folder.path())
            .status,
        0);
  }
  const auto gif = read_file(folder.path() / "t1.gif");
  const auto dump = read_file(folder.path() / "t1.bin");
  EXPECT_GT(gif.size(), 120U * 100U);
  for (const char* name : {"t2", "t5"}) {
    EXPECT_EQ(read_file(folder.path() / (std::string(name) + ".gif")), gif) << name;
    EXPECT_EQ(read_file(folder.path() / (std::string(name) + ".bin")), dump) << name;
  }
}

// The window and SDL2 come in a module that only a window run loads, and
// video recording and FFmpeg's libraries in one that only a video's
// recording loads: the dynamic loader, asked to say what it loads, names
// none of them here.
TEST(HeadlessRun, LoadsNoWindowLibrary) {
  const ScratchFolder folder;
  const auto run =
      run_program({"/usr/bin/env", "LD_DEBUG=libs", MODE13_BINARY, "--headless", "--frames", "20"},
                  folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("libc.so"), std::string::npos) << run.err;  // it does say
  EXPECT_EQ(run.err.find("SDL"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("mode13-window"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("libavcodec"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("mode13-video"), std::string::npos) << run.err;
}

#ifdef MODE13_HAVE_VIDEO
// A video's recording loads its module, and FFmpeg's libraries with it.
TEST(HeadlessRun, LoadsTheVideoModuleForAVideo) {
  const ScratchFolder folder;
  const auto run = run_program({"/usr/bin/env", "LD_DEBUG=libs", MODE13_BINARY, "--headless",
                                "--frames", "3", "--record", "r.mkv"},
                               folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("mode13-video.so"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("libavcodec"), std::string::npos) << run.err;
  EXPECT_GT(std::filesystem::file_size(folder.path() / "r.mkv"), 0U);
}
#endif

// The screenshot is the dump's picture: 320 x 200, 8-bit indexed, the DAC
// widened to 8 bits as its palette.
TEST(HeadlessRun, ScreenshotIsTheScreenInTheWidenedDac) {
  const ScratchFolder folder;
  ASSERT_EQ(run_program({MODE13_BINARY, "--headless", "--ticks", "12345", "--frames", "5", "--dump",
                         "s.bin", "--screenshot", "s.png"},
                        folder.path())
                .status,
            0);
  const auto dump = read_file(folder.path() / "s.bin");
  ASSERT_EQ(dump.size(), 64768U);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  const std::string png_path = (folder.path() / "s.png").string();
  ASSERT_NE(png_image_begin_read_from_file(&image, png_path.c_str()), 0);
  EXPECT_EQ(image.width, 320U);
  EXPECT_EQ(image.height, 200U);
  EXPECT_NE(image.format & PNG_FORMAT_FLAG_COLORMAP, 0U);
  EXPECT_EQ(image.colormap_entries, 256U);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  std::vector<png_byte> colormap(PNG_IMAGE_COLORMAP_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, colormap.data()), 0);
  ASSERT_EQ(pixels.size(), 64000U);
  for (std::size_t i = 0; i < 64000; ++i) {
    ASSERT_EQ(pixels[i], dump[i]) << i;
  }
  for (std::size_t i = 0; i < 768; ++i) {
    ASSERT_EQ(colormap[i], host::widen_level(dump[64000 + i])) << i;
  }
  EXPECT_EQ(host::widen_level(63), 255);
  EXPECT_EQ(host::widen_level(0), 0);
  EXPECT_EQ(host::widen_level(32), 130);
}

// Each output with a name of its own kind (a name of another kind gets a
// warning line of its own).
constexpr std::pair<const char*, const char*> output_names[] = {
    {"--dump", "out.bin"}, {"--screenshot", "out.png"}, {"--record", "out.gif"}};

TEST(HeadlessRun, UnwritableOutputGetsOneLineStatusOneAndNoFile) {
  const ScratchFolder folder;
  for (const auto& [option, name] : output_names) {
    SCOPED_TRACE(option);
    const std::string path = std::string("missing/") + name;
    const auto finished =
        run_program({MODE13_BINARY, "--headless", "--frames", "1", option, path}, folder.path());
    EXPECT_EQ(finished.status, host::exit_failure);
    EXPECT_EQ(std::count(finished.err.begin(), finished.err.end(), '\n'), 1) << finished.err;
    EXPECT_NE(finished.err.find(path), std::string::npos) << finished.err;
    EXPECT_TRUE(folder.entries().empty());
  }
}

// Run as root, the child is an unprivileged user, whom the permissions bind.
TEST(HeadlessRun, ReadOnlyFolderGetsStatusOneAndNoFile) {
  for (const auto& [option, name] : output_names) {
    SCOPED_TRACE(option);
    const ScratchFolder folder;
    std::filesystem::permissions(
        folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const auto finished =
        run_program({.argv = {MODE13_BINARY, "--headless", "--frames", "1", option, name},
                     .folder = folder.path(),
                     .unprivileged = true});
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(finished.status, host::exit_failure);
    EXPECT_EQ(std::count(finished.err.begin(), finished.err.end(), '\n'), 1) << finished.err;
    EXPECT_NE(finished.err.find("Permission denied"), std::string::npos) << finished.err;
    EXPECT_TRUE(folder.entries().empty());
  }
}

void* no_memory(std::size_t /*bytes*/) {
  return nullptr;
}

TEST(HeadlessRun, OutOfMemoryIsReportedAsAFailureAndLeavesNoFile) {
  const ScratchFolder folder;
  host::Options options;
  options.headless = true;
  options.frames = 1;
  options.dump = (folder.path() / "out.bin").string();
  demo::set_allocator({.allocate = no_memory});
  testing::internal::CaptureStderr();
  const int status = host::run(options, demo::main,
                               host::ProgramFailure{demo::exit_out_of_memory, "out of memory"});
  const std::string err = testing::internal::GetCapturedStderr();
  demo::set_allocator({});
  EXPECT_EQ(status, host::exit_failure);
  EXPECT_EQ(err, "mode13: out of memory\n");
  EXPECT_TRUE(folder.entries().empty());
}

TEST(HeadlessRun, StatsReportFramesDrawn) {
  const ScratchFolder folder;
  const auto finished =
      run_program({MODE13_BINARY, "--headless", "--ticks", "31337", "--frames", "12", "--stats"},
                  folder.path());
  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(finished.err.rfind("mode13: ticks 31337, set-up ", 0), 0U) << finished.err;
  EXPECT_NE(finished.err.find("12 frames drawn"), std::string::npos) << finished.err;
  // The set-up is a time measured from boot to the end of the first frame.
  const std::size_t at = finished.err.find("set-up ") + 7;
  EXPECT_GT(std::stod(finished.err.substr(at)), 0.0) << finished.err;
}

// Without --ticks the run's own tick count is named, so that it can be
// given back to repeat the run.
TEST(HeadlessRun, StatsNameTheTickCountARunWasGiven) {
  const ScratchFolder folder;
  const auto finished =
      run_program({MODE13_BINARY, "--headless", "--frames", "1", "--stats"}, folder.path());
  ASSERT_EQ(finished.status, 0);
  ASSERT_EQ(finished.err.rfind("mode13: ticks ", 0), 0U) << finished.err;
  const std::string ticks = finished.err.substr(14, finished.err.find(',') - 14);
  const auto again = run_program(
      {MODE13_BINARY, "--headless", "--frames", "1", "--stats", "--ticks", ticks}, folder.path());
  EXPECT_EQ(again.err.rfind("mode13: ticks " + ticks + ",", 0), 0U) << again.err;
}

// A screenshot says which program drew it and how to draw it again.
TEST(HeadlessRun, ScreenshotNamesTheProgramTheTicksAndTheFrames) {
  const ScratchFolder folder;
  ASSERT_EQ(run_program({MODE13_BINARY, "--headless", "--ticks", "4242", "--frames", "9",
                         "--screenshot", "s.png"},
                        folder.path())
                .status,
            0);
  const auto texts = test_support::png_texts(folder.path() / "s.png");
  EXPECT_EQ(texts.at("Software").rfind("mode13 ", 0), 0U);
  EXPECT_EQ(texts.at("Ticks"), "4242");
  EXPECT_EQ(texts.at("Frames"), "9");
  EXPECT_NE(texts.at("Comment").find("mode13 --headless --ticks 4242 --frames 9"),
            std::string::npos)
      << texts.at("Comment");
}

}  // namespace

namespace {

// A finished file has the mode any new file gets under the umask, not the
// private mode of its temporary.
TEST(HeadlessRun, OutputFilesGetTheUsualMode) {
  const ScratchFolder folder;
  const mode_t mask = ::umask(022);
  const auto finished = run_program(
      {MODE13_BINARY, "--headless", "--frames", "1", "--dump", "out.bin"}, folder.path());
  ::umask(mask);
  ASSERT_EQ(finished.status, 0);
  const auto perms = std::filesystem::status(folder.path() / "out.bin").permissions();
  EXPECT_EQ(perms, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                       std::filesystem::perms::group_read | std::filesystem::perms::others_read);
}

}  // namespace

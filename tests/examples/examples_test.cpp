// The example programs, run headless as their users run them. The sums are
// of dumps recorded once their pictures had been looked at (docs/toolkit.md
// shows them); the other checks follow from what each program does.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/support/sha256.h"
#include "tests/support/subprocess.h"

namespace {

using test_support::read_file;
using test_support::run_program;
using test_support::ScratchFolder;
using test_support::sha256_hex;

constexpr std::size_t dump_bytes = 64768;
constexpr std::size_t dac_offset = 64000;

std::vector<unsigned char> dump_of(const char* program, const char* frames) {
  const ScratchFolder folder;
  const auto finished =
      run_program({program, "--headless", "--frames", frames, "--dump", "out.bin"}, folder.path());
  EXPECT_EQ(finished.status, 0) << finished.err;
  EXPECT_EQ(finished.err, "");
  return read_file(folder.path() / "out.bin");
}

TEST(Examples, DumpsAreTheRecordedPictures) {
  const struct {
    const char* program;
    const char* frames;
    const char* sha256;
  } runs[] = {
      {FADE_PROGRAM, "1", "b7c13e4e76c7216140bdedcb76e0c38f7919ea439f39c9e658fd62e30f203913"},
      {FADE_PROGRAM, "40", "92c937cfd0ec6c0c439ff0c484fcf9f4e6aa71325aa16f24f64cb146ce178745"},
      {SHAPES_PROGRAM, "1", "a09898a5efdf691fa879a5df5a8c3ef9ffbed27d76eab35a201c43e67fdac345"},
      {PAINT_PROGRAM, "3", "0f4375401cd034eb4c177867054c13625dc1d0f99c9da18850e04e7bfa8314f5"},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(std::string(r.program) + " --frames " + r.frames);
    const auto dump = dump_of(r.program, r.frames);
    ASSERT_EQ(dump.size(), dump_bytes);
    EXPECT_EQ(sha256_hex(dump), r.sha256);
  }
}

// 64 steps of 4 from level 256 to black, 64 back: frame 65 is black in
// every entry, frame 129 the picture again, and the pixels never change.
TEST(Examples, FadeGoesToBlackAndBack) {
  const auto first = dump_of(FADE_PROGRAM, "1");
  const auto black = dump_of(FADE_PROGRAM, "65");
  const auto back = dump_of(FADE_PROGRAM, "129");
  ASSERT_EQ(first.size(), dump_bytes);
  ASSERT_EQ(black.size(), dump_bytes);
  EXPECT_TRUE(std::equal(first.begin(), first.begin() + dac_offset, black.begin()));
  EXPECT_TRUE(std::all_of(black.begin() + dac_offset, black.end(), [](auto v) { return v == 0; }));
  EXPECT_EQ(back, first);
  // Entry 0 of the rainbow is pure red; the centre pixel is colour 0.
  EXPECT_EQ(first[100 * 320 + 160], 0);
  EXPECT_EQ(std::vector<unsigned char>(first.begin() + dac_offset, first.begin() + dac_offset + 3),
            (std::vector<unsigned char>{63, 0, 0}));
}

// The shapes wait for a key: the picture is the same however long it waits.
TEST(Examples, ShapesWaitForAKeyWithTheSamePicture) {
  EXPECT_EQ(dump_of(SHAPES_PROGRAM, "1"), dump_of(SHAPES_PROGRAM, "70"));
}

// A drawing made in paint's window and recorded with --record-input: its
// replay headless ends on the picture the window itself dumped at the end of
// that session (the sum in the log's comment), a yellow face with light cyan
// eyes and a light red smile, the smile's colour still the one in use.
TEST(Examples, ThePaintingsLogReplaysToTheWindowsPicture) {
  const ScratchFolder folder;
  const auto finished =
      run_program({PAINT_PROGRAM, "--headless", "--replay", PAINT_DRAWING_LOG, "--dump", "out.bin"},
                  folder.path());
  ASSERT_EQ(finished.status, 0) << finished.err;
  const auto dump = read_file(folder.path() / "out.bin");
  ASSERT_EQ(dump.size(), dump_bytes);
  EXPECT_EQ(sha256_hex(dump), "7ab418c4ef266077873df4c6c356f7b3f68f5bc0d22cb050a65311b5e37b55ba");
  constexpr int bar_top = 184;
  std::array<int, 256> used{};
  for (std::size_t i = 0; i < std::size_t{bar_top} * 320; ++i) {
    ++used[dump[i]];
  }
  constexpr int yellow = 14;
  constexpr int light_cyan = 11;
  constexpr int light_red = 12;
  EXPECT_GT(used[yellow], 300);
  EXPECT_GT(used[light_cyan], 10);
  EXPECT_GT(used[light_red], 50);
  EXPECT_EQ(dump[190 * 320 + 10], light_red);
}

TEST(Examples, HelpAndVersionNameTheProgram) {
  const ScratchFolder folder;
  for (const char* program : {FADE_PROGRAM, SHAPES_PROGRAM, PAINT_PROGRAM}) {
    const std::string name = std::filesystem::path(program).filename().string();
    const auto version = run_program({program, "--version"}, folder.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind(name + " (mode13 ", 0), 0U) << version.out;
    const auto help = run_program({program, "--help"}, folder.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(name + ": ", 0), 0U) << help.out;
  }
}

// A program speaks of itself: its help has none of the demonstration's own
// options (it has no faster path) and no word of the demonstration, names
// its own files, and those options are refused; its recording's comment
// names it and gives a command that runs it.
TEST(Examples, AProgramsHelpAndFilesAreItsOwn) {
  const ScratchFolder folder;
  const auto help = run_program({PAINT_PROGRAM, "--help"}, folder.path());
  EXPECT_EQ(help.status, 0);
  for (const char* absent : {"--plain", "--threads", "demonstration", "mode13-NNNN"}) {
    EXPECT_EQ(help.out.find(absent), std::string::npos) << absent;
  }
  for (const char* present : {"paint-NNNN.png", "paint-NNNN.gif", "end the program"}) {
    EXPECT_NE(help.out.find(present), std::string::npos) << present;
  }
  for (const std::vector<std::string>& refused :
       {std::vector<std::string>{PAINT_PROGRAM, "--plain"}, {PAINT_PROGRAM, "--threads", "2"}}) {
    const auto ran = run_program(refused, folder.path());
    EXPECT_EQ(ran.status, 2) << refused[1];
    EXPECT_EQ(ran.err.rfind("paint: no such option", 0), 0U) << ran.err;
  }
  const auto recorded = run_program(
      {PAINT_PROGRAM, "--headless", "--ticks", "7", "--frames", "3", "--record", "r.gif"},
      folder.path());
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  const auto gif = read_file(folder.path() / "r.gif");
  const std::string bytes(gif.begin(), gif.end());
  EXPECT_NE(bytes.find("paint (mode13 "), std::string::npos);
  EXPECT_NE(bytes.find("; paint --headless --ticks 7 --frames 3 draws the last"),
            std::string::npos);
  EXPECT_EQ(bytes.find("mode13 --headless"), std::string::npos);
}

}  // namespace

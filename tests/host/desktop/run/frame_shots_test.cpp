// --screenshot FILE --at N: the screen at frame N, as the final screen of a
// run of --frames N is, under the rules of every output.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace {

using test_support::read_file;
using test_support::run_program;
using test_support::ScratchFolder;

bool holds(const std::vector<unsigned char>& bytes, const std::string& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Pixels, palette and text alike: a shot's PNG names frame N (Frames, and
// --frames N in its Comment) just as the final screenshot of --frames N
// does, so the two files are the same to the byte.
TEST(FrameShots, EachEqualsTheFinalScreenOfARunThatLong) {
  const ScratchFolder folder;
  const auto shots = run_program(
      {MODE13_BINARY, "--headless", "--ticks", "4321", "--frames", "30", "--screenshot", "a.png",
       "--at", "10", "--screenshot", "b.png", "--at", "20", "--screenshot", "final.png"},
      folder.path());
  ASSERT_EQ(shots.status, 0) << shots.err;
  EXPECT_EQ(shots.err, "");
  for (const char* frames : {"10", "20", "30"}) {
    const auto alone = run_program({MODE13_BINARY, "--headless", "--ticks", "4321", "--frames",
                                    frames, "--screenshot", std::string("f") + frames + ".png"},
                                   folder.path());
    ASSERT_EQ(alone.status, 0) << alone.err;
  }
  const std::filesystem::path f = folder.path();
  const auto a = read_file(f / "a.png");
  const auto b = read_file(f / "b.png");
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, read_file(f / "f10.png"));
  EXPECT_EQ(b, read_file(f / "f20.png"));
  EXPECT_EQ(read_file(f / "final.png"), read_file(f / "f30.png"));
  // Frames apart, the pictures differ: neither is the final screen.
  EXPECT_NE(a, b);
  EXPECT_NE(b, read_file(f / "final.png"));
  EXPECT_TRUE(holds(a, "--ticks 4321 --frames 10 --screenshot FILE.png"));
  EXPECT_TRUE(holds(b, "--ticks 4321 --frames 20 --screenshot FILE.png"));
}

// A frame the run never draws: one line, status 1, and none of the shots
// (the one that was taken goes with it); the other outputs are finished.
TEST(FrameShots, AFramePastTheEndWritesNoShot) {
  const ScratchFolder folder;
  const auto late = run_program(
      {MODE13_BINARY, "--headless", "--ticks", "1", "--frames", "5", "--screenshot", "early.png",
       "--at", "3", "--screenshot", "late.png", "--at", "6", "--dump", "out.bin"},
      folder.path());
  EXPECT_EQ(late.status, 1);
  EXPECT_EQ(late.err, "mode13: no screenshot late.png: the run ended at frame 5, before frame 6\n");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.bin"});
}

// The last frame itself is drawn: --at 5 of --frames 5 is the final screen.
TEST(FrameShots, TheLastFrameIsOneToCapture) {
  const ScratchFolder folder;
  const auto last =
      run_program({MODE13_BINARY, "--headless", "--ticks", "1", "--frames", "5", "--screenshot",
                   "at5.png", "--at", "5", "--screenshot", "final.png"},
                  folder.path());
  ASSERT_EQ(last.status, 0) << last.err;
  EXPECT_EQ(read_file(folder.path() / "at5.png"), read_file(folder.path() / "final.png"));
}

}  // namespace

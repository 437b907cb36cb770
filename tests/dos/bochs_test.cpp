// MODE13.COM in Bochs, whose real mode keeps the 64 KiB segment limits (and
// faults past them) that DOSBox lets pass: the start-up's unreal mode, the
// interrupt wrappers and the stack are tried for real.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "tests/dos/emulator_runs.h"
#include "tests/dos/toolkit_tour.h"
#include "tests/support/subprocess.h"

namespace dos_tests {
namespace {

TEST(InBochs, AFewFramesEqualTheNativeHeadlessRuns) {
  for (const char* name : {"MODE13.COM", "BOOT.BIN"}) {
    ASSERT_TRUE(std::filesystem::exists(dos_program(name)))
        << dos_program(name) << " is missing: build the dos preset first "
        << "(cmake --workflow --preset dos)";
  }
  struct Case {
    std::uint32_t ticks;
    std::uint32_t frames;
  };
  for (const Case c : {Case{12345, 1}, Case{2718281828U, 3}}) {
    SCOPED_TRACE(text("ticks ", c.ticks, " frames ", c.frames));
    const test_support::ScratchFolder folder;
    const std::string tail = text(" /T ", c.ticks, " /F ", c.frames, " /D D.BIN");
    const BochsRun run = run_bochs(folder.path(), dos_program("MODE13.COM"), tail, 200);
    ASSERT_FALSE(run.fault.has_value()) << "processor fault, vector " << *run.fault;
    ASSERT_TRUE(run.finished) << run.output.substr(0, 2000);
    EXPECT_EQ(run.exit_status, 0);
    ASSERT_TRUE(run.file.has_value()) << run.output.substr(0, 2000);
    EXPECT_FALSE(run.file_deleted);
    const Bytes native = native_dump(MODE13_BINARY, c.ticks, c.frames, folder.path());
    ASSERT_EQ(native.size(), 64768U);
    EXPECT_EQ(difference(native, *run.file), "");
  }
}

// Bochs has no mouse driver (its interrupt 0x33 answers nothing): the tour's
// mouse answers are then those of a PC without one, and everything else it
// drew and answered is the virtual PC's.
TEST(InBochs, TheToolkitTourDrawsAsOnTheVirtualPcWithoutAMouse) {
  ASSERT_TRUE(std::filesystem::exists(dos_program("TOUR.COM")));
  const test_support::ScratchFolder folder;
  const BochsRun run =
      run_bochs(folder.path(), dos_program("TOUR.COM"), " /T 777 /F 1 /D T.BIN", 120);
  ASSERT_FALSE(run.fault.has_value()) << "processor fault, vector " << *run.fault;
  ASSERT_TRUE(run.finished) << run.output.substr(0, 2000);
  EXPECT_EQ(run.exit_status, 0);
  ASSERT_TRUE(run.file.has_value());
  Bytes expected = native_dump(MODE13_TOUR_BINARY, 777, 1, folder.path());
  ASSERT_EQ(expected.size(), 64768U);
  const std::size_t mouse_at = tour::answers_row * 320 + 4;  // after the tick count
  std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(mouse_at), 4 * tour::mouse_answers, 0);
  expected[mouse_at] = 1;  // mouse_init: no driver
  EXPECT_EQ(difference(expected, *run.file), "");
}

// A memory block too small for the image, its stack and the arrays above
// 64 KiB ends the program at start; one that holds them but not the five
// buffers of the literal procedures (nor the fast path's tables) ends it
// when the first allocation fails. Either way the status is 1 and no dump is
// left.
TEST(InBochs, TooLittleMemoryEndsWithStatusOneAndNoDump) {
  struct Case {
    const char* what;
    std::uint16_t paragraphs;
    bool file_created;
  };
  for (const Case c : {Case{"32 KiB: not even the image and its stack", 0x0800, false},
                       Case{"64 KiB: not the arrays above 64 KiB", 0x1000, false},
                       Case{"80 KiB: no room for the buffers", 0x1400, true}}) {
    SCOPED_TRACE(c.what);
    const test_support::ScratchFolder folder;
    const BochsRun run =
        run_bochs(folder.path(), dos_program("MODE13.COM"), " /F 1 /D D.BIN", 60, c.paragraphs);
    ASSERT_FALSE(run.fault.has_value()) << "processor fault, vector " << *run.fault;
    ASSERT_TRUE(run.finished) << run.output.substr(0, 2000);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.output.find("MODE13: not enough memory"), std::string::npos);
    EXPECT_EQ(run.file_deleted, c.file_created);
    EXPECT_FALSE(run.file.has_value() && !run.file->empty());
  }
}

// A frame by the fast path in at most a third of the 4.27 million
// instructions the literal procedures took (built -O3, before the fast path
// came to DOS): Bochs's count is the same on every host, so the bound holds
// exactly; it is the difference of a 21-frame and a 1-frame run, over 20.
TEST(InBochs, AFrameTakesAtMostAThirdOfTheLiteralProceduresInstructions) {
  constexpr std::uint64_t literal_frame = 4'270'000;
  std::uint64_t counts[2] = {};
  const std::uint32_t frames[2] = {1, 21};
  for (int i = 0; i < 2; ++i) {
    const test_support::ScratchFolder folder;
    const BochsRun run =
        run_bochs(folder.path(), dos_program("MODE13.COM"), text(" /T 12345 /F ", frames[i]), 200);
    ASSERT_FALSE(run.fault.has_value()) << "processor fault, vector " << *run.fault;
    ASSERT_TRUE(run.finished) << run.output.substr(0, 2000);
    ASSERT_EQ(run.exit_status, 0);
    ASSERT_TRUE(run.instructions.has_value()) << run.output.substr(0, 2000);
    counts[i] = *run.instructions;
  }
  ASSERT_GT(counts[1], counts[0]);
  const std::uint64_t per_frame = (counts[1] - counts[0]) / (frames[1] - frames[0]);
  std::cout << "MODE13.COM in Bochs: " << counts[0] << " instructions to the first frame, "
            << per_frame << " a frame\n";
  EXPECT_LE(per_frame, literal_frame / 3);
}

// The literal procedures draw where the memory block is too small for the
// fast path's tables, saying so in one line, and where /L asks for them:
// the same frames as the native run either way.
TEST(InBochs, TheLiteralProceduresDrawTheSameFramesWhenTheFastPathHasNoRoom) {
  struct Case {
    const char* what;
    const char* options;
    std::uint16_t paragraphs;
    bool says_why;
  };
  for (const Case c : {Case{"128 KiB: room for the literal procedures only", "", 0x2000, true},
                       Case{"/L with all of conventional memory", " /L", 0, false}}) {
    SCOPED_TRACE(c.what);
    const test_support::ScratchFolder folder;
    const std::string tail = text(c.options, " /T 2718281828 /F 3 /D D.BIN");
    const BochsRun run =
        run_bochs(folder.path(), dos_program("MODE13.COM"), tail, 200, c.paragraphs);
    ASSERT_FALSE(run.fault.has_value()) << "processor fault, vector " << *run.fault;
    ASSERT_TRUE(run.finished) << run.output.substr(0, 2000);
    EXPECT_EQ(run.exit_status, 0);
    const std::size_t line = run.output.find("MODE13: the fast path needs ");
    EXPECT_EQ(line != std::string::npos, c.says_why) << run.output.substr(0, 2000);
    if (line != std::string::npos) {
      EXPECT_NE(run.output.find(" KB of memory; the literal procedures draw\r\n", line),
                std::string::npos);
    }
    ASSERT_TRUE(run.file.has_value()) << run.output.substr(0, 2000);
    const Bytes native = native_dump(MODE13_BINARY, 2718281828U, 3, folder.path());
    ASSERT_EQ(native.size(), 64768U);
    EXPECT_EQ(difference(native, *run.file), "");
  }
}

#ifdef MODE13_EXAMPLES_DIR
// A program of the toolkit's users reads the same options: a bad one ends it
// at once with status 2 and one line naming the program and its own /?.
TEST(InBochs, AnExamplesBadOptionNamesTheExample) {
  const struct {
    const char* program;
    const char* tail;
    const char* line;
  } cases[] = {
      {"FADE.COM", " /Q", "FADE: unknown option /Q; FADE /? lists them\r\n"},
      {"PAINT.COM", " F 3", "PAINT: options start with a slash; PAINT /? lists them\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const std::filesystem::path com =
        std::filesystem::path(MODE13_DOS_BUILD) / "examples" / c.program;
    ASSERT_TRUE(std::filesystem::exists(com)) << com;
    const test_support::ScratchFolder folder;
    const BochsRun run = run_bochs(folder.path(), com, c.tail, 60);
    ASSERT_FALSE(run.fault.has_value()) << "processor fault, vector " << *run.fault;
    ASSERT_TRUE(run.finished) << run.output.substr(0, 2000);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output.substr(0, 2000);
    EXPECT_EQ(run.output.find("MODE13"), std::string::npos) << run.output.substr(0, 2000);
  }
}

// /? lists /L only where there is a fast path to leave: the demonstration's,
// not an example's, which draws by its own procedures whatever /L says.
TEST(InBochs, HelpListsTheLiteralPathOnlyWhereThereIsAFastPath) {
  const struct {
    std::filesystem::path com;
    const char* usage;
    bool lists_l;
  } cases[] = {
      {dos_program("MODE13.COM"), "MODE13 [/T ticks] [/F frames] [/D file] [/X] [/L] [/S]\r\n",
       true},
      {std::filesystem::path(MODE13_DOS_BUILD) / "examples" / "FADE.COM",
       "FADE [/T ticks] [/F frames] [/D file] [/X] [/S]\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.com.filename().string());
    ASSERT_TRUE(std::filesystem::exists(c.com)) << c.com;
    const test_support::ScratchFolder folder;
    const BochsRun run = run_bochs(folder.path(), c.com, " /?", 60);
    ASSERT_TRUE(run.finished) << run.output.substr(0, 2000);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_NE(run.output.find(c.usage), std::string::npos) << run.output.substr(0, 2000);
    EXPECT_NE(run.output.find("  /X         back to text mode"), std::string::npos);
    EXPECT_EQ(run.output.find("  /L         draw by the literal") != std::string::npos, c.lists_l)
        << run.output.substr(0, 2000);
  }
}
#endif

}  // namespace
}  // namespace dos_tests

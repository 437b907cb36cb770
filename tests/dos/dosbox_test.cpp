// MODE13.COM and TOUR.COM in DOSBox, compared byte for byte with the same
// runs on the virtual PC.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/dos/emulator_runs.h"
#include "tests/support/sha256.h"
#include "tests/support/subprocess.h"

namespace dos_tests {
namespace {

namespace fs = std::filesystem;

struct DumpRun {
  std::uint32_t ticks;
  std::uint32_t frames;
  const char* reference_sha256;  // nullptr: no independent reference
  const char* options = "";      // " /L": the literal procedures
};

// The three independent reference runs, a tick count at the top of its
// range (the seed wraps nothing, but it is the largest), the first ticks
// after midnight, and clocks whose frames start far from the references;
// the fast path draws them, and the literal procedures two of them.
const DumpRun dump_runs[] = {
    {12345, 1, "15dbaef3d1e3bddc5f6aa18a860ca7d5464bd8ad6f7ef8900438183b93444e9c"},
    {12345, 100, "d356e9a1de9233a1c2524a6c6cf098ef008180001abb613b95c1df8a22562b83"},
    {0, 1000, "edc469138d409556e1e4cf220a49f8beea55818895a85e1ca1bd10cbb3af492b"},
    {4294967295U, 3, nullptr},
    {1, 2, nullptr},
    {1573040, 60, nullptr},
    {3000000000U, 250, nullptr},
    {12345, 100, "d356e9a1de9233a1c2524a6c6cf098ef008180001abb613b95c1df8a22562b83", " /L"},
    {1573040, 60, nullptr, " /L"},
};

class InDosBox : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"MODE13.COM", "TOUR.COM", "TEXT.COM"}) {
      ASSERT_TRUE(fs::exists(dos_program(name)))
          << dos_program(name) << " is missing: build the dos preset first "
          << "(cmake --workflow --preset dos)";
      fs::copy_file(dos_program(name), folder_.path() / name);
    }
  }

  const fs::path& folder() const { return folder_.path(); }

  // Runs the commands; each "name" afterwards holds the exit status it had.
  void run(std::vector<std::string> commands, int seconds) {
    std::string said;
    ASSERT_TRUE(run_dosbox(folder(), commands, seconds, said)) << said;
  }

 private:
  test_support::ScratchFolder folder_;
};

// After `command`, STATUS_name.TXT holds one line per level reached: as many
// lines as the exit status (0..3).
std::vector<std::string> recording_status(const std::string& command, const std::string& name) {
  std::vector<std::string> lines = {command, text("echo.>", name, ".TXT")};
  for (int level = 1; level <= 3; ++level) {
    lines.push_back(text("if errorlevel ", level, " echo ", level, ">>", name, ".TXT"));
  }
  return lines;
}

int recorded_status(const fs::path& file) {
  const Bytes bytes = test_support::read_file(file);
  int lines = 0;
  for (const unsigned char c : bytes) {
    lines += c == '\n' ? 1 : 0;
  }
  return lines - 1;  // the first line is the empty one
}

TEST_F(InDosBox, DumpsEqualTheNativeHeadlessRuns) {
  std::vector<std::string> commands;
  for (std::size_t i = 0; i < std::size(dump_runs); ++i) {
    const DumpRun& r = dump_runs[i];
    const std::vector<std::string> lines = recording_status(
        text("MODE13", r.options, " /T ", r.ticks, " /F ", r.frames, " /D D", i, ".BIN"),
        text("S", i));
    commands.insert(commands.end(), lines.begin(), lines.end());
  }
  run(commands, 200);

  for (std::size_t i = 0; i < std::size(dump_runs); ++i) {
    const DumpRun& r = dump_runs[i];
    SCOPED_TRACE(text("ticks ", r.ticks, " frames ", r.frames, r.options));
    const fs::path dos_dump = folder() / text("D", i, ".BIN");
    ASSERT_TRUE(fs::exists(dos_dump));
    EXPECT_EQ(recorded_status(folder() / text("S", i, ".TXT")), 0);
    const Bytes written = test_support::read_file(dos_dump);
    const Bytes native = native_dump(MODE13_BINARY, r.ticks, r.frames, folder());
    ASSERT_EQ(native.size(), 64768U);
    EXPECT_EQ(difference(native, written), "");
    if (r.reference_sha256 != nullptr) {
      EXPECT_EQ(test_support::sha256_hex(written), r.reference_sha256);
    }
  }
}

#ifdef MODE13_EXAMPLES_DIR
// The examples made by mode13_add_program for DOS against the same on the
// virtual PC. paint draws in the BIOS's default palette, which is each
// BIOS's own past the 16 text colours: there the screen and those 16 entries
// are compared. It runs with DOSBox's mouse, untouched, as the headless
// run's mouse stays untouched. (shapes waits for a key through the BIOS,
// which nothing types here.)
TEST_F(InDosBox, TheExamplesDrawAsOnTheVirtualPc) {
  const struct {
    const char* name;
    std::uint32_t ticks;
    std::uint32_t frames;
    std::size_t compared;
  } cases[] = {
      {"fade", 5, 40, 64768},
      {"fade", 4000000000U, 129, 64768},
      {"paint", 5, 3, 64000 + 16 * 3},
      // shapes waits for a key, which a test run's Escape in the BIOS buffer
      // answers; its colours past the 16 text colours are each BIOS's own.
      {"shapes", 5, 1, 64000 + 16 * 3},
  };
  std::vector<std::string> commands;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::string upper = cases[i].name;
    for (char& c : upper) {
      c = static_cast<char>(c - 'a' + 'A');
    }
    const fs::path com = fs::path(MODE13_DOS_BUILD) / "examples" / (upper + ".COM");
    ASSERT_TRUE(fs::exists(com)) << com;
    fs::copy_file(com, folder() / (upper + ".COM"), fs::copy_options::overwrite_existing);
    const std::vector<std::string> lines = recording_status(
        text(upper, " /T ", cases[i].ticks, " /F ", cases[i].frames, " /D E", i, ".BIN"),
        text("E", i));
    commands.insert(commands.end(), lines.begin(), lines.end());
  }
  run(commands, 120);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(text(c.name, " ticks ", c.ticks, " frames ", c.frames));
    EXPECT_EQ(recorded_status(folder() / text("E", i, ".TXT")), 0);
    Bytes written = test_support::read_file(folder() / text("E", i, ".BIN"));
    Bytes native = native_dump(text(MODE13_EXAMPLES_DIR, "/", c.name), c.ticks, c.frames, folder());
    ASSERT_EQ(native.size(), 64768U);
    ASSERT_EQ(written.size(), 64768U);
    native.resize(c.compared);
    written.resize(c.compared);
    EXPECT_EQ(difference(native, written), "");
  }
}
#endif

// MODE13 /S makes the three reference runs and prints the lines of
// mode13 --self-check; a program that knows no runs says so.
TEST_F(InDosBox, SelfCheckPrintsTheReferenceRunsAndItsVerdict) {
  std::vector<std::string> commands = recording_status("MODE13 /S >CHECK.OUT", "S");
  const std::vector<std::string> tour = recording_status("TOUR /S >TOUR.OUT", "T");
  commands.insert(commands.end(), tour.begin(), tour.end());
  run(commands, 200);
  EXPECT_EQ(recorded_status(folder() / "S.TXT"), 0);
  const Bytes out = test_support::read_file(folder() / "CHECK.OUT");
  EXPECT_EQ(std::string(out.begin(), out.end()),
            "15dbaef3d1e3bddc5f6aa18a860ca7d5464bd8ad6f7ef8900438183b93444e9c  ticks 12345, 1 "
            "frame: as known\r\n"
            "d356e9a1de9233a1c2524a6c6cf098ef008180001abb613b95c1df8a22562b83  ticks 12345, 100 "
            "frames: as known\r\n"
            "edc469138d409556e1e4cf220a49f8beea55818895a85e1ca1bd10cbb3af492b  ticks 0, 1000 "
            "frames: as known\r\n"
            "MODE13: the 3 known runs are drawn exactly\r\n");
  EXPECT_EQ(recorded_status(folder() / "T.TXT"), 2);
}

TEST_F(InDosBox, TheToolkitTourDrawsAndAnswersAsOnTheVirtualPc) {
  std::vector<std::string> commands = recording_status("TOUR /T 777 /F 1 /D TOUR.BIN", "S");
  run(commands, 60);
  ASSERT_TRUE(fs::exists(folder() / "TOUR.BIN"));
  EXPECT_EQ(recorded_status(folder() / "S.TXT"), 0);
  const Bytes written = test_support::read_file(folder() / "TOUR.BIN");
  const Bytes native = native_dump(MODE13_TOUR_BINARY, 777, 1, folder());
  ASSERT_EQ(native.size(), 64768U);
  EXPECT_EQ(difference(native, written), "");
}

// The colours each 8 x 8 cell of mode 0x13's text grid holds, as a set of
// bits over 256 colour numbers: where text went, and in which colour, but
// not the shape of the glyphs, which are the emulator's own ROM font.
std::vector<std::vector<bool>> cell_colours(const Bytes& dump) {
  std::vector<std::vector<bool>> cells(40 * 25, std::vector<bool>(256));
  for (std::size_t y = 0; y < 200; ++y) {
    for (std::size_t x = 0; x < 320; ++x) {
      cells[(y / 8) * 40 + x / 8][dump[y * 320 + x]] = true;
    }
  }
  return cells;
}

// Text through the BIOS: in mode 0x13 each cell holds the same colours
// (the fonts differ); in text mode the cells are the same, byte for byte.
TEST_F(InDosBox, TheTextTourWritesAsOnTheVirtualPc) {
  std::vector<std::string> commands;
  for (int frames = 1; frames <= 3; ++frames) {
    const auto lines =
        recording_status(text("TEXT /F ", frames, " /D T", frames, ".BIN"), text("S", frames));
    commands.insert(commands.end(), lines.begin(), lines.end());
  }
  run(commands, 60);
  const std::size_t cells_bytes[] = {0, 0, 4000, 8000};
  for (int frames = 1; frames <= 3; ++frames) {
    SCOPED_TRACE(text("frames ", frames));
    const fs::path dos_dump = folder() / text("T", frames, ".BIN");
    ASSERT_TRUE(fs::exists(dos_dump));
    EXPECT_EQ(recorded_status(folder() / text("S", frames, ".TXT")), 0);
    const Bytes written = test_support::read_file(dos_dump);
    const Bytes native =
        native_dump(MODE13_TEXT_TOUR_BINARY, 0, static_cast<std::uint32_t>(frames), folder());
    ASSERT_EQ(written.size(), native.size());
    if (frames == 1) {
      ASSERT_EQ(native.size(), 64768U);
      const auto expected = cell_colours(native);
      const auto actual = cell_colours(written);
      for (std::size_t cell = 0; cell < expected.size(); ++cell) {
        EXPECT_EQ(expected[cell], actual[cell]) << "row " << cell / 40 << ", column " << cell % 40;
      }
    } else {
      const std::size_t n = cells_bytes[frames];
      ASSERT_EQ(native.size(), n + 768);
      EXPECT_EQ(
          difference(Bytes(native.begin(), native.begin() + static_cast<std::ptrdiff_t>(n)),
                     Bytes(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(n))),
          "");
    }
  }
}

#ifdef MODE13_EXAMPLES_DIR
// score writes its score through the video BIOS (formatted by the DOS
// runtime's snprintf) over the court: its two text rows hold the same
// colours in each cell as on the virtual PC (the fonts differ), the court
// and the ball between them are the same bytes, and so are the BIOS's 16
// text colours it draws in.
TEST_F(InDosBox, TheScoreExampleKeepsScoreAsOnTheVirtualPc) {
  const fs::path com = fs::path(MODE13_DOS_BUILD) / "examples" / "SCORE.COM";
  ASSERT_TRUE(fs::exists(com)) << com;
  fs::copy_file(com, folder() / "SCORE.COM");
  // The ball meets its first wall after some 78 frames, the next ones after.
  const std::uint32_t frame_counts[] = {1, 100, 400};
  std::vector<std::string> commands;
  for (const std::uint32_t frames : frame_counts) {
    const auto lines =
        recording_status(text("SCORE /F ", frames, " /D S", frames, ".BIN"), text("S", frames));
    commands.insert(commands.end(), lines.begin(), lines.end());
  }
  run(commands, 60);
  constexpr std::size_t court_begin = 16 * 320;  // below the score's row
  constexpr std::size_t court_end = 192 * 320;   // above the message's row
  for (const std::uint32_t frames : frame_counts) {
    SCOPED_TRACE(text("frames ", frames));
    EXPECT_EQ(recorded_status(folder() / text("S", frames, ".TXT")), 0);
    const Bytes written = test_support::read_file(folder() / text("S", frames, ".BIN"));
    const Bytes native = native_dump(text(MODE13_EXAMPLES_DIR, "/score"), 0, frames, folder());
    ASSERT_EQ(native.size(), 64768U);
    ASSERT_EQ(written.size(), 64768U);
    EXPECT_EQ(cell_colours(native), cell_colours(written));
    const auto court = [](const Bytes& dump) {
      return Bytes(dump.begin() + court_begin, dump.begin() + court_end);
    };
    EXPECT_EQ(difference(court(native), court(written)), "");
    const auto text_colours = [](const Bytes& dump) {
      return Bytes(dump.begin() + 64000, dump.begin() + 64000 + 16 * 3);
    };
    EXPECT_EQ(difference(text_colours(native), text_colours(written)), "");
  }
}
#endif

// Help and bad command lines end at once; a dump that cannot be created
// fails before the run and leaves no file.
TEST_F(InDosBox, OptionsAndTheirExitStatuses) {
  struct Case {
    const char* name;
    const char* command;
    int status;
  };
  const Case cases[] = {
      {"HELP", "MODE13 /? >HELP.OUT", 0},
      {"UNKNOWN", "MODE13 /Z", 2},
      {"TEXTEXIT", "MODE13 /F 2 /X", 0},
      {"NOSLASH", "MODE13 T", 2},
      {"NOFRAMES", "MODE13 /F 0", 2},
      {"BIGTICKS", "MODE13 /T 4294967296", 2},
      {"NOTICKS", "MODE13 /T", 2},
      {"NOFILE", "MODE13 /D", 2},
      {"BADPATH", "MODE13 /F 1 /D NOSUCH\\D.BIN", 1},
  };
  std::vector<std::string> commands;
  for (const Case& c : cases) {
    const std::vector<std::string> lines = recording_status(c.command, c.name);
    commands.insert(commands.end(), lines.begin(), lines.end());
  }
  run(commands, 60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(recorded_status(folder() / text(c.name, ".TXT")), c.status);
  }
  const Bytes help = test_support::read_file(folder() / "HELP.OUT");
  const std::string help_text(help.begin(), help.end());
  EXPECT_NE(help_text.find("MODE13 [/T ticks] [/F frames] [/D file] [/X]"), std::string::npos);
  EXPECT_NE(help_text.find("  /X         back to text mode at exit"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder() / "NOSUCH"));
}

// A blank 160 KB floppy (FAT12: 512-byte sectors, one a cluster, one FAT
// sector of each of two copies, 64 root entries, 313 sectors of data).
Bytes blank_floppy() {
  constexpr std::size_t sector = 512;
  Bytes image(320 * sector, 0);
  const unsigned char boot[] = {
      0xEB, 0x3C, 0x90, 'M', 'O', 'D', 'E', '1', '3', ' ', ' ',  // jump, maker
      0x00, 0x02,                                                // bytes a sector
      0x01,                                                      // sectors a cluster
      0x01, 0x00,                                                // reserved sectors
      0x02,                                                      // FATs
      0x40, 0x00,                                                // root entries
      0x40, 0x01,                                                // sectors in all (320)
      0xFE,                                                      // media: 160 KB
      0x01, 0x00,                                                // sectors a FAT
      0x08, 0x00,                                                // sectors a track
      0x01, 0x00,                                                // heads
  };
  std::copy(std::begin(boot), std::end(boot), image.begin());
  image[510] = 0x55;
  image[511] = 0xAA;
  for (const std::size_t fat : {sector, 2 * sector}) {
    image[fat] = 0xFE;
    image[fat + 1] = 0xFF;
    image[fat + 2] = 0xFF;
  }
  return image;
}

void write_bytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The dump's name holds the file that was there until the new one is
// complete: on a disk too full for the new one, the old one stays whole
// (status 1, and no temporary left); with room, it is replaced.
TEST_F(InDosBox, AFullDiskLeavesTheFileThereWhole) {
  write_bytes(folder() / "FLOPPY.IMG", blank_floppy());
  Bytes old_dump(64768);
  for (std::size_t i = 0; i < old_dump.size(); ++i) {
    old_dump[i] = static_cast<unsigned char>(i * 7 + 3);
  }
  write_bytes(folder() / "OLD.DMP", old_dump);
  // 160,256 bytes of data: the old dump and this leave 68 sectors free.
  write_bytes(folder() / "FILLER.BIN", Bytes(60000, 0xAA));
  write_bytes(folder() / "ROOMY.DMP", old_dump);
  std::vector<std::string> commands = {
      text("imgmount a \"", (folder() / "FLOPPY.IMG").string(), "\" -t floppy"),
      "copy C:\\OLD.DMP A:\\OLD.DMP",
      "copy C:\\FILLER.BIN A:\\FILLER.BIN",
  };
  for (const auto& lines : {recording_status("MODE13 /T 12345 /F 1 /D A:\\OLD.DMP", "FULL"),
                            recording_status("MODE13 /T 12345 /F 1 /D ROOMY.DMP", "ROOMY")}) {
    commands.insert(commands.end(), lines.begin(), lines.end());
  }
  commands.insert(commands.end(), {"copy A:\\OLD.DMP C:\\AFTER.DMP", "dir A:\\ > C:\\FLOPPY.TXT"});
  run(commands, 120);

  EXPECT_EQ(recorded_status(folder() / "FULL.TXT"), 1);
  ASSERT_TRUE(fs::exists(folder() / "AFTER.DMP"));
  EXPECT_EQ(difference(old_dump, test_support::read_file(folder() / "AFTER.DMP")), "");
  const Bytes listing = test_support::read_file(folder() / "FLOPPY.TXT");
  const std::string listed(listing.begin(), listing.end());
  EXPECT_NE(listed.find("OLD"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("MODE13"), std::string::npos) << listed;

  EXPECT_EQ(recorded_status(folder() / "ROOMY.TXT"), 0);
  const Bytes native = native_dump(MODE13_BINARY, 12345, 1, folder());
  EXPECT_EQ(difference(native, test_support::read_file(folder() / "ROOMY.DMP")), "");
  for (const auto& entry : fs::directory_iterator(folder())) {
    EXPECT_NE(entry.path().filename().string().rfind("MODE13.$", 0), 0U) << entry.path();
  }
}

}  // namespace
}  // namespace dos_tests

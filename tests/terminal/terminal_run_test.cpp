// mode13 --terminal in a tmux pane, run as a user runs it: the cells it
// leaves, the keys it takes, and how it ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "host/desktop/terminal/xterm_colours.h"
#include "host/palette_widening.h"
#include "tests/host/png_text.h"
#include "tests/support/subprocess.h"
#include "tests/support/terminal_grid.h"
#include "tests/terminal/tmux_pane.h"

namespace terminal_test {

namespace {

using test_support::CellColour;
using test_support::ScratchFolder;
using test_support::TerminalGrid;

constexpr std::string_view glyph = "\xe2\x96\x80";
constexpr std::size_t screen_bytes = 64000;

// Runs the program's arguments in the pane: the terminal's modes before
// and after into stty.before and stty.after, its process id into pid, its
// standard error into err, its exit status into status; then the pane
// stays, so that what the program left can be looked at.
constexpr const char* run_script = R"(stty -g > stty.before
sh -c 'echo $$ > pid; exec "$@"' sh "$@" 2> err
echo $? > status.part && mv status.part status
stty -g > stty.after
exec sleep 600
)";

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TerminalRun : public testing::Test {
 protected:
  void SetUp() override { std::ofstream(folder_.path() / "run.sh") << run_script; }

  // The pane, columns x rows, running `program` with `args`; `environment`
  // entries NAME=value go before it.
  void start(int columns, int rows, const std::vector<std::string>& args,
             const std::vector<std::string>& environment = {"COLORTERM=truecolor"},
             const std::string& program = MODE13_BINARY) {
    std::string command = "env";
    for (const std::string& entry : environment) {
      command.append(" ").append(shell_quoted(entry));
    }
    command.append(" sh run.sh ").append(shell_quoted(program));
    for (const std::string& arg : args) {
      command.append(" ").append(shell_quoted(arg));
    }
    pane_ = std::make_unique<TmuxPane>(folder_.path(), columns, rows, command);
    ASSERT_TRUE(pane_->started());
  }

  [[nodiscard]] std::string file(const char* name) const { return slurp(folder_.path() / name); }

  bool wait_for_error_line(std::string_view text) {
    return wait_until([&] { return file("err").find(text) != std::string::npos; });
  }

  // The program's exit status, once it has ended.
  std::optional<int> status() {
    if (!wait_until([&] { return !file("status").empty(); })) {
      return std::nullopt;
    }
    return std::stoi(file("status"));
  }

  // After the end: no alternate screen, the cursor shown, every mode of the
  // terminal as it was.
  void expect_restored() {
    ASSERT_TRUE(wait_until([&] { return !file("stty.after").empty(); }));
    EXPECT_EQ(pane_->display("#{alternate_on}"), "0");
    EXPECT_EQ(pane_->display("#{cursor_flag}"), "1");
    EXPECT_EQ(file("stty.after"), file("stty.before"));
  }

  bool wait_for_picture() {
    return wait_until([&] { return pane_->capture().find(glyph) != std::string::npos; });
  }

  std::vector<std::uint8_t> headless_dump(const std::vector<std::string>& run) {
    std::vector<std::string> argv{MODE13_BINARY, "--headless", "--dump", "headless.dump"};
    argv.insert(argv.end(), run.begin(), run.end());
    EXPECT_EQ(test_support::run_program(argv, folder_.path()).status, 0);
    return test_support::read_file(folder_.path() / "headless.dump");
  }

  ScratchFolder folder_;
  std::unique_ptr<TmuxPane> pane_;
};

std::uint32_t widened(const std::vector<std::uint8_t>& dump, std::size_t x, std::size_t y) {
  const std::size_t entry = screen_bytes + 3 * std::size_t{dump[y * 320 + x]};
  return std::uint32_t{host::widen_level(dump[entry])} << 16 |
         std::uint32_t{host::widen_level(dump[entry + 1])} << 8 |
         host::widen_level(dump[entry + 2]);
}

// The dump's picture as the terminal should show it: at full size a pixel
// a half cell; at half size the mean of 2 x 2, halves rounded up.
std::uint32_t expected_pixel(const std::vector<std::uint8_t>& dump, bool half, std::size_t x,
                             std::size_t y) {
  if (!half) {
    return widened(dump, x, y);
  }
  std::uint32_t rgb = 0;
  for (const int shift : {16, 8, 0}) {
    std::uint32_t sum = 0;
    for (const auto& [dx, dy] :
         {std::pair<std::size_t, std::size_t>{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
      sum += widened(dump, 2 * x + dx, 2 * y + dy) >> shift & 0xFF;
    }
    rgb |= (sum + 2) / 4 << shift;
  }
  return rgb;
}

// The byte of the probe's last "port XX" line; 0 when there is none.
unsigned last_port_byte(const std::string& log) {
  const std::size_t at = log.rfind("port ");
  return at == std::string::npos
             ? 0U
             : static_cast<unsigned>(std::stoul(log.substr(at + 5, 2), nullptr, 16));
}

struct Placement {
  int columns;
  int rows;
  int left;
  int top;
  bool half;
};

// Cells of the capture that differ from the dump, in exact colours or as
// xterm's nearest entries.
std::size_t differing_cells(const std::string& capture, const std::vector<std::uint8_t>& dump,
                            const Placement& at, int pane_columns, int pane_rows,
                            bool xterm = false) {
  TerminalGrid grid(pane_columns, pane_rows);
  grid.apply(capture);
  const auto colour = [&](std::uint32_t rgb) {
    return xterm ? CellColour::indexed(host::nearest_xterm_colour(rgb)) : CellColour::rgb(rgb);
  };
  std::size_t differing = 0;
  for (int row = 0; row < at.rows; ++row) {
    for (int column = 0; column < at.columns; ++column) {
      const auto& cell = grid.at(at.left + column, at.top + row);
      const auto x = static_cast<std::size_t>(column);
      const auto y = static_cast<std::size_t>(2 * row);
      const bool same = cell.text == glyph &&
                        cell.foreground == colour(expected_pixel(dump, at.half, x, y)) &&
                        cell.background == colour(expected_pixel(dump, at.half, x, y + 1));
      differing += same ? 0U : 1U;
    }
  }
  return differing;
}

// In a 330 x 110 pane the picture is whole, centred, every cell the two
// pixels of the headless run's dump in exact colours; made smaller (160 x
// 50 to 319 x 99) the terminal gets it again at half size.
TEST_F(TerminalRun, FullSizeEqualsTheHeadlessDumpAndResizingHalvesIt) {
  const std::vector<std::string> run{"--ticks", "12345", "--frames", "100"};
  const std::vector<std::uint8_t> dump = headless_dump(run);
  ASSERT_EQ(dump.size(), 64768U);
  std::vector<std::string> args{"--terminal"};
  args.insert(args.end(), run.begin(), run.end());
  ASSERT_NO_FATAL_FAILURE(
      start(330, 110, args, {"COLORTERM=truecolor", "MODE13_HOLD_LAST_FRAME=1"}));
  ASSERT_TRUE(wait_for_error_line("holding the last frame")) << file("err");
  EXPECT_EQ(differing_cells(pane_->capture(), dump, {320, 100, 5, 5, false}, 330, 110), 0U);

  ASSERT_TRUE(pane_->resize(200, 60));
  std::size_t differing = 0;
  EXPECT_TRUE(wait_until([&] {
    differing = differing_cells(pane_->capture(), dump, {160, 50, 20, 5, true}, 200, 60);
    return differing == 0;
  })) << differing
      << " cells differ";

  ASSERT_TRUE(pane_->send_keys({"q"}));
  EXPECT_EQ(status(), 0) << file("err");
  expect_restored();
}

// A pane of 200 x 60 from the start, without 24-bit colour: one line says
// so, and every cell is the nearest of xterm's 256 colours to the mean.
TEST_F(TerminalRun, HalfSizeWithoutTrueColourShowsXtermsNearestColours) {
  const std::vector<std::string> run{"--ticks", "777", "--frames", "30"};
  const std::vector<std::uint8_t> dump = headless_dump(run);
  ASSERT_EQ(dump.size(), 64768U);
  std::vector<std::string> args{"--terminal"};
  args.insert(args.end(), run.begin(), run.end());
  ASSERT_NO_FATAL_FAILURE(start(200, 60, args, {"-u", "COLORTERM", "MODE13_HOLD_LAST_FRAME=1"}));
  ASSERT_TRUE(wait_for_error_line("holding the last frame")) << file("err");
  EXPECT_EQ(differing_cells(pane_->capture(), dump, {160, 50, 20, 5, true}, 200, 60, true), 0U);
  EXPECT_NE(file("err").find("does not claim 24-bit colour"), std::string::npos) << file("err");
  ASSERT_TRUE(pane_->send_keys({"Enter"}));
  EXPECT_EQ(status(), 0) << file("err");
  expect_restored();
}

// run_script, with standard error on the terminal, as a user runs it.
constexpr const char* run_script_stderr_on_the_terminal = R"(stty -g > stty.before
sh -c 'echo $$ > pid; exec "$@"' sh "$@"
echo $? > status.part && mv status.part status
stty -g > stty.after
exec sleep 600
)";
constexpr std::string_view colours_note = "does not claim 24-bit colour";

// The note that the terminal does not claim 24-bit colour is in sight
// before the picture covers the screen (not only once the run has ended),
// and is still there after it.
TEST_F(TerminalRun, TheNoteOnTheColoursIsSeenBeforeThePicture) {
  std::ofstream(folder_.path() / "run.sh", std::ios::trunc) << run_script_stderr_on_the_terminal;
  const std::string_view note = colours_note;
  ASSERT_NO_FATAL_FAILURE(start(200, 60, {"--terminal", "--ticks", "777"}, {"-u", "COLORTERM"}));
  bool note_before_picture = false;
  ASSERT_TRUE(wait_until([&] {
    const std::string shown = pane_->capture();
    if (shown.find(glyph) != std::string::npos) {
      return true;
    }
    note_before_picture = note_before_picture || shown.find(note) != std::string::npos;
    return false;
  }));
  EXPECT_TRUE(note_before_picture);
  ASSERT_TRUE(pane_->send_keys({"Escape"}));
  EXPECT_EQ(status(), 0);
  expect_restored();
  EXPECT_NE(pane_->capture().find(note), std::string::npos);
}

// A stop signal while the note is in sight (SIGINT, as Ctrl+C sends it
// then: the terminal is not yet raw) ends the run as it does later.
TEST_F(TerminalRun, SigintWhileTheNoteIsInSightEndsTheRun) {
  std::ofstream(folder_.path() / "run.sh", std::ios::trunc) << run_script_stderr_on_the_terminal;
  ASSERT_NO_FATAL_FAILURE(start(200, 60, {"--terminal", "--ticks", "777"}, {"-u", "COLORTERM"}));
  ASSERT_TRUE(wait_until([&] { return pane_->capture().find(colours_note) != std::string::npos; }));
  const std::string pid = file("pid");
  ASSERT_FALSE(pid.empty());
  ASSERT_EQ(::kill(static_cast<pid_t>(std::stol(pid)), SIGINT), 0);
  EXPECT_EQ(status(), 0);
  expect_restored();
}

// Keys typed into the pane reach the program: the bytes at port 0x60 and
// the key words in the BIOS buffer, Shift and the grey keys included.
TEST_F(TerminalRun, KeysTypedReachPort0x60AndTheBios) {
  ASSERT_NO_FATAL_FAILURE(start(80, 24, {"--terminal"},
                                {"COLORTERM=truecolor", "KEY_PROBE_LOG=probe.log"},
                                KEY_PROBE_BINARY));
  ASSERT_TRUE(wait_until([&] { return pane_->display("#{alternate_on}") == "1"; }));
  const struct {
    const char* key;  // send-keys' name
    const char* port;
    const char* word;
  } cases[] = {
      {"a", "port 1E", "key 1E61"},     {"A", "port 1E", "key 1E41"},
      {"Up", "port 48", "key 48E0"},    {"F3", "port 3D", "key 3D00"},
      {"Enter", "port 1C", "key 1C0D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // What the probe writes from now on.
    const std::size_t from = file("probe.log").size();
    const auto since = [&] { return file("probe.log").substr(from); };
    ASSERT_TRUE(pane_->send_keys({c.key}));
    EXPECT_TRUE(wait_until([&] {
      const std::string log = since();
      return log.find(c.port) != std::string::npos && log.find(c.word) != std::string::npos;
    })) << since();
    // Released a moment later: the last byte is a break code.
    EXPECT_TRUE(wait_until([&] { return last_port_byte(since()) >= 0x80; })) << since();
  }
  ASSERT_TRUE(pane_->send_keys({"Escape"}));
  EXPECT_EQ(status(), 0) << file("err");
  expect_restored();
}

#ifdef FADE_PROGRAM
// The machine's time is the same in the terminal as headless, for a program
// that waits for the display too (examples/fade waits for the retrace right
// after each look at the keyboard): the recordings and the dumps are the
// same bytes.
TEST_F(TerminalRun, AProgramThatWaitsForTheDisplayRecordsTheSameFilesAsHeadless) {
  const std::vector<std::string> run{"--ticks", "5", "--frames", "140", "--every-frame"};
  std::vector<std::string> headless{FADE_PROGRAM, "--headless", "--record",
                                    "h.gif",      "--dump",     "h.bin"};
  headless.insert(headless.end(), run.begin(), run.end());
  ASSERT_EQ(test_support::run_program(headless, folder_.path()).status, 0);
  std::vector<std::string> terminal{"--terminal", "--record", "t.gif", "--dump", "t.bin"};
  terminal.insert(terminal.end(), run.begin(), run.end());
  ASSERT_NO_FATAL_FAILURE(start(200, 60, terminal, {"COLORTERM=truecolor"}, FADE_PROGRAM));
  EXPECT_EQ(status(), 0) << file("err");
  const std::string gif = file("h.gif");
  ASSERT_FALSE(gif.empty());
  EXPECT_TRUE(gif == file("t.gif"));
  const std::string dump = file("h.bin");
  ASSERT_EQ(dump.size(), screen_bytes + 768);
  EXPECT_TRUE(dump == file("t.bin"));
}
#endif

#ifdef PAINT_PROGRAM
// The painting drawn in the window replays in the terminal to the dump it
// gives headless (and gave in the window).
TEST_F(TerminalRun, APaintingsLogReplaysToTheHeadlessDump) {
  std::filesystem::copy_file(PAINT_DRAWING_LOG, folder_.path() / "drawing.log");
  ASSERT_EQ(test_support::run_program(
                {PAINT_PROGRAM, "--headless", "--replay", "drawing.log", "--dump", "h.bin"},
                folder_.path())
                .status,
            0);
  ASSERT_NO_FATAL_FAILURE(start(200, 60,
                                {"--terminal", "--replay", "drawing.log", "--dump", "t.bin"},
                                {"COLORTERM=truecolor"}, PAINT_PROGRAM));
  EXPECT_EQ(status(), 0) << file("err");
  const std::string dump = file("h.bin");
  ASSERT_EQ(dump.size(), screen_bytes + 768);
  EXPECT_TRUE(dump == file("t.bin"));
}
#endif

#ifdef SCORE_PROGRAM
// examples/score's court, ball and text in a full-size pane are the cells
// of its headless dump.
TEST_F(TerminalRun, ScoreShowsWhatItsHeadlessRunDraws) {
  const std::vector<std::string> run{"--ticks", "1", "--frames", "200"};
  std::vector<std::string> headless{SCORE_PROGRAM, "--headless", "--dump", "h.bin"};
  headless.insert(headless.end(), run.begin(), run.end());
  ASSERT_EQ(test_support::run_program(headless, folder_.path()).status, 0);
  const std::vector<std::uint8_t> dump = test_support::read_file(folder_.path() / "h.bin");
  ASSERT_EQ(dump.size(), screen_bytes + 768);
  std::vector<std::string> args{"--terminal"};
  args.insert(args.end(), run.begin(), run.end());
  ASSERT_NO_FATAL_FAILURE(
      start(330, 110, args, {"COLORTERM=truecolor", "MODE13_HOLD_LAST_FRAME=1"}, SCORE_PROGRAM));
  ASSERT_TRUE(wait_for_error_line("holding the last frame")) << file("err");
  EXPECT_EQ(differing_cells(pane_->capture(), dump, {320, 100, 5, 5, false}, 330, 110), 0U);
  ASSERT_TRUE(pane_->send_keys({"q"}));
  EXPECT_EQ(status(), 0) << file("err");
}
#endif

// The window's keys work in the terminal: F5 pauses (two screenshots a
// while apart are of one frame), F10 steps one frame, F12 names the run as
// the window does, F9 records; Escape while paused ends the run, status 0
// and the terminal restored.
TEST_F(TerminalRun, PauseStepScreenshotAndRecordKeys) {
  ASSERT_NO_FATAL_FAILURE(start(200, 60, {"--terminal", "--ticks", "12345"}));
  ASSERT_TRUE(wait_for_picture());
  ASSERT_TRUE(pane_->send_keys({"F9"}));
  ASSERT_TRUE(wait_for_error_line("recording mode13-0000.gif"));
  ASSERT_TRUE(pane_->send_keys({"F5"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(pane_->send_keys({"F12"}));
  ASSERT_TRUE(wait_for_error_line("screenshot mode13-0000.png"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(pane_->send_keys({"F12"}));
  ASSERT_TRUE(wait_for_error_line("screenshot mode13-0001.png"));
  ASSERT_TRUE(pane_->send_keys({"F10"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(pane_->send_keys({"F12"}));
  ASSERT_TRUE(wait_for_error_line("screenshot mode13-0002.png"));
  ASSERT_TRUE(pane_->send_keys({"Escape"}));
  EXPECT_EQ(status(), 0) << file("err");
  expect_restored();
  EXPECT_NE(file("err").find("recorded "), std::string::npos) << file("err");
  std::vector<std::string> frames;
  for (const char* shot : {"mode13-0000.png", "mode13-0001.png", "mode13-0002.png"}) {
    const auto texts = test_support::png_texts(folder_.path() / shot);
    ASSERT_EQ(texts.count("Frames"), 1U) << shot;
    EXPECT_EQ(texts.at("Ticks"), "12345");
    frames.push_back(texts.at("Frames"));
  }
  EXPECT_EQ(frames[0], frames[1]);
  EXPECT_EQ(std::stoul(frames[2]), std::stoul(frames[1]) + 1);
  EXPECT_FALSE(file("mode13-0000.gif").empty());
}

// The terminal's title says what the run is doing, in the window's words:
// recording and how far, paused at which frame (a step moves it on), fast
// forward. A control character in a file name is written as an escape, so
// the name cannot end the title's sequence or start another. At the end the
// pane's own title is back.
TEST_F(TerminalRun, TheTitleSaysWhatTheRunIsDoing) {
  const std::string record = "a\x1b]2;evil\x07.gif";
  ASSERT_NO_FATAL_FAILURE(start(200, 60, {"--terminal", "--ticks", "12345", "--record", record}));
  const std::string own_title = pane_->display("#{host}");
  ASSERT_TRUE(wait_for_picture());
  std::string title;
  const auto title_has = [&](const std::string& text) {
    return wait_until([&] {
      title = pane_->display("#{pane_title}");
      return title.find(text) != std::string::npos;
    });
  };
  const std::string recording = " - recording a\\e]2;evil\\x07.gif, ";
  ASSERT_TRUE(title_has("mode13" + recording)) << title;
  ASSERT_TRUE(pane_->send_keys({"F5"}));
  ASSERT_TRUE(title_has(" (F5 resumes, F10 steps)")) << title;
  const std::string paused = "mode13 - paused at frame ";
  ASSERT_EQ(title.rfind(paused, 0), 0U) << title;
  const std::string frame =
      title.substr(paused.size(), title.find(' ', paused.size()) - paused.size());
  EXPECT_EQ(title, paused + frame + " (F5 resumes, F10 steps)" + recording + frame + " frames");
  ASSERT_TRUE(pane_->send_keys({"F10"}));
  const std::string next = std::to_string(std::stoul(frame) + 1);
  EXPECT_TRUE(title_has(paused + next + " (F5 resumes, F10 steps)" + recording + next + " frames"))
      << title;
  ASSERT_TRUE(pane_->send_keys({"F5"}));
  ASSERT_TRUE(pane_->send_keys({"F4"}));
  EXPECT_TRUE(title_has("mode13 - fast forward (F4)" + recording)) << title;
  ASSERT_TRUE(pane_->send_keys({"Escape"}));
  EXPECT_EQ(status(), 0) << file("err");
  expect_restored();
  EXPECT_EQ(pane_->display("#{pane_title}"), own_title);
}

// F12 and F9 write in --capture-dir's folder, made when the run starts.
TEST_F(TerminalRun, TheKeysFilesGoInTheCaptureFolder) {
  ASSERT_NO_FATAL_FAILURE(
      start(200, 60, {"--terminal", "--ticks", "12345", "--capture-dir", "shots/new"}));
  ASSERT_TRUE(wait_for_picture());
  ASSERT_TRUE(pane_->send_keys({"F12"}));
  ASSERT_TRUE(wait_for_error_line("screenshot shots/new/mode13-0000.png")) << file("err");
  ASSERT_TRUE(pane_->send_keys({"F9"}));
  ASSERT_TRUE(wait_for_error_line("recording shots/new/mode13-0000.gif")) << file("err");
  ASSERT_TRUE(pane_->send_keys({"Escape"}));
  EXPECT_EQ(status(), 0) << file("err");
  EXPECT_FALSE(file("shots/new/mode13-0000.png").empty());
  EXPECT_FALSE(file("shots/new/mode13-0000.gif").empty());
}

// The window's steps through time in the terminal: Shift+F10 one frame back,
// Ctrl+F10 100 on, Ctrl+Shift+F10 100 back, F10 one on, each landing paused
// on exactly the frame a straight run of that many frames ends on: the
// screen is its headless dump's, F12 names that frame, and the run's own
// dump when Escape ends it there is the headless one, byte for byte.
TEST_F(TerminalRun, StepsBackAndForwardLandOnTheStraightRunsFrames) {
  ASSERT_NO_FATAL_FAILURE(
      start(330, 110, {"--terminal", "--ticks", "12345", "--dump", "terminal.dump"}));
  ASSERT_TRUE(wait_for_picture());
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // past the set-up's frames
  ASSERT_TRUE(pane_->send_keys({"F5"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(pane_->send_keys({"F12"}));
  ASSERT_TRUE(wait_for_error_line("screenshot mode13-0000.png")) << file("err");
  const long paused_at =
      std::stol(test_support::png_texts(folder_.path() / "mode13-0000.png").at("Frames"));
  ASSERT_GT(paused_at, 3);
  struct Step {
    const char* key;
    long frame;  // from the frame paused at
  };
  const Step steps[] = {{"S-F10", -1}, {"C-F10", 99}, {"C-S-F10", -1}, {"S-F10", -2}, {"F10", -1}};
  std::vector<std::uint8_t> dump;
  int shot = 1;
  for (const Step& step : steps) {
    const long frame = paused_at + step.frame;
    dump = headless_dump({"--ticks", "12345", "--frames", std::to_string(frame)});
    ASSERT_EQ(dump.size(), 64768U);
    ASSERT_TRUE(pane_->send_keys({step.key}));
    std::size_t differing = 0;
    EXPECT_TRUE(wait_until([&] {
      differing = differing_cells(pane_->capture(), dump, {320, 100, 5, 5, false}, 330, 110);
      return differing == 0;
    })) << step.key
        << ": " << differing << " cells differ from frame " << frame;
    char name[32];
    std::snprintf(name, sizeof name, "mode13-%04d.png", shot++);
    ASSERT_TRUE(pane_->send_keys({"F12"}));
    ASSERT_TRUE(wait_for_error_line(std::string("screenshot ") + name)) << file("err");
    EXPECT_EQ(test_support::png_texts(folder_.path() / name).at("Frames"), std::to_string(frame))
        << step.key;
  }
  ASSERT_TRUE(pane_->send_keys({"Escape"}));
  EXPECT_EQ(status(), 0) << file("err");
  expect_restored();
  EXPECT_TRUE(test_support::read_file(folder_.path() / "terminal.dump") == dump);
}

// --start-frame N --paused shows frame N, paused; one step back shows
// frame N - 1; each is the straight run's (its headless dump), and so is the
// run's own dump when Escape ends it there.
TEST_F(TerminalRun, StartFrameThenOneStepBackShowTheStraightRunsFrames) {
  ASSERT_NO_FATAL_FAILURE(start(330, 110,
                                {"--terminal", "--ticks", "777", "--start-frame", "3000",
                                 "--paused", "--dump", "terminal.dump"}));
  std::vector<std::uint8_t> dump;
  for (const auto& [key, frame] : {std::pair<const char*, int>{nullptr, 3000}, {"S-F10", 2999}}) {
    dump = headless_dump({"--ticks", "777", "--frames", std::to_string(frame)});
    ASSERT_EQ(dump.size(), 64768U);
    if (key != nullptr) {
      ASSERT_TRUE(pane_->send_keys({key}));
    }
    std::size_t differing = 0;
    EXPECT_TRUE(wait_until([&] {
      differing = differing_cells(pane_->capture(), dump, {320, 100, 5, 5, false}, 330, 110);
      return differing == 0;
    })) << differing
        << " cells differ from frame " << frame;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // paused: nothing moves on
  EXPECT_EQ(differing_cells(pane_->capture(), dump, {320, 100, 5, 5, false}, 330, 110), 0U);
  ASSERT_TRUE(pane_->send_keys({"Escape"}));
  EXPECT_EQ(status(), 0) << file("err");
  expect_restored();
  EXPECT_TRUE(test_support::read_file(folder_.path() / "terminal.dump") == dump);
}

// However it is asked to end (Escape, Ctrl+C, or a signal from outside),
// the demonstration ends itself, with status 0 and the terminal as it was.
TEST_F(TerminalRun, EscapeCtrlCAndSignalsEndItWithTheTerminalRestored) {
  const struct {
    const char* name;
    const char* key;
    int signal_number;
  } cases[] = {
      {"Escape", "Escape", 0},       {"Ctrl+C", "C-c", 0},        {"SIGINT", nullptr, SIGINT},
      {"SIGTERM", nullptr, SIGTERM}, {"SIGHUP", nullptr, SIGHUP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder_.path() / "status");
    std::filesystem::remove(folder_.path() / "stty.after");
    std::filesystem::remove(folder_.path() / "pid");
    ASSERT_NO_FATAL_FAILURE(start(170, 52, {"--terminal"}));
    ASSERT_TRUE(wait_for_picture());
    if (c.key != nullptr) {
      ASSERT_TRUE(pane_->send_keys({c.key}));
    } else {
      const std::string pid = file("pid");
      ASSERT_FALSE(pid.empty());
      ASSERT_EQ(::kill(static_cast<pid_t>(std::stol(pid)), c.signal_number), 0);
    }
    EXPECT_EQ(status(), 0) << file("err");
    expect_restored();
    EXPECT_EQ(file("err"), "");
    pane_.reset();
  }
}

// The terminal's line mode, as a shell has it while it waits for a command.
bool in_line_mode(const std::string& tty) {
  const int fd = ::open(tty.c_str(), O_RDWR | O_NOCTTY);
  termios modes{};
  const bool got = fd >= 0 && ::tcgetattr(fd, &modes) == 0;
  if (fd >= 0) {
    ::close(fd);
  }
  return got && (modes.c_lflag & ICANON) != 0 && (modes.c_lflag & ECHO) != 0;
}

// What a shell does to the terminal while its job is stopped: line mode, echo.
void put_in_line_mode(const std::string& tty) {
  const int fd = ::open(tty.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios modes{};
  ASSERT_EQ(::tcgetattr(fd, &modes), 0);
  modes.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
  modes.c_iflag |= ICRNL;
  ASSERT_EQ(::tcsetattr(fd, TCSANOW, &modes), 0);
  ::close(fd);
}

// Job control: stopped by SIGTSTP (Ctrl+Z in a shell), the run gives the
// terminal back at once; stopped by SIGSTOP, which it cannot see, the shell
// takes the terminal back into line mode. Either way SIGCONT (fg) takes it
// over again, the picture is drawn anew, and Escape still ends the run.
TEST_F(TerminalRun, StoppedAndContinuedItTakesTheTerminalOverAgain) {
  const struct {
    const char* name;
    int stop;
  } cases[] = {{"SIGTSTP", SIGTSTP}, {"SIGSTOP", SIGSTOP}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder_.path() / "status");
    std::filesystem::remove(folder_.path() / "stty.after");
    std::filesystem::remove(folder_.path() / "pid");
    ASSERT_NO_FATAL_FAILURE(start(170, 52, {"--terminal"}));
    ASSERT_TRUE(wait_for_picture());
    const std::string tty = pane_->display("#{pane_tty}");
    const std::string pid_text = file("pid");
    ASSERT_FALSE(pid_text.empty());
    const auto pid = static_cast<pid_t>(std::stol(pid_text));
    ASSERT_EQ(::kill(pid, c.stop), 0);
    if (c.stop == SIGTSTP) {
      EXPECT_TRUE(wait_until([&] { return pane_->display("#{alternate_on}") == "0"; }));
      EXPECT_TRUE(wait_until([&] { return in_line_mode(tty); }));
      EXPECT_EQ(pane_->display("#{cursor_flag}"), "1");
    } else {
      std::this_thread::sleep_for(milliseconds(200));
      ASSERT_NO_FATAL_FAILURE(put_in_line_mode(tty));
    }
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    EXPECT_TRUE(wait_until([&] { return pane_->display("#{alternate_on}") == "1"; }));
    EXPECT_TRUE(wait_until([&] { return !in_line_mode(tty); }));
    EXPECT_TRUE(wait_for_picture());
    ASSERT_TRUE(pane_->send_keys({"Escape"}));
    EXPECT_EQ(status(), 0) << file("err");
    expect_restored();
    EXPECT_EQ(file("err"), "");
    if (!file("status").empty()) {
      pane_.reset();
    } else {
      ::kill(pid, SIGKILL);
      pane_.reset();
    }
  }
}

}  // namespace

}  // namespace terminal_test

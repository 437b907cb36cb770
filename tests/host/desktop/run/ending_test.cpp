// Every way a run can end (docs/output-files.md), row by row: the exit
// status, the outputs that keep their names, and the lines said.
#include "host/desktop/run/ending.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

using host::Output;
using host::RunEnd;
using How = RunEnd::How;
using Outputs = std::array<bool, host::output_kinds>;

// Turns a list of outputs into one flag per kind, indexed by the enumerator's value, so each
// enumerator must be below host::output_kinds: the array's index is not checked. Naming an output
// twice changes nothing, and an empty list gives the same set as none.
Outputs outputs(std::initializer_list<Output> which) {
  // The braces matter: they clear every flag, where a plain declaration would leave the unnamed
  // kinds indeterminate.
  Outputs set{};
  for (const Output output : which) {
    set[static_cast<std::size_t>(output)] = true;
  }
  return set;
}

const Outputs none{};
// Three of the kinds, not the whole set: input_log, frame_shots and stages stay false here, and
// rows that need them build their own sets.
const Outputs all_three = outputs({Output::recording, Output::screenshot, Output::dump});
// Handed in ready made and expected back word for word. Its "100 frames" need not agree with a
// row's .frames: the failed recording has 40 and still expects this line unchanged.
const std::string stats_line = "ticks 12345, set-up 0.01 s, 100 frames in 0.50 s, 200 frames/s";
// Serves both as the failure put in and as the line expected out, so the row checks that the text
// is passed on without a prefix or a change.
const std::string dump_error = "cannot write a.bin: No space left on device";

// One run's end and what must come of it. Fields of RunEnd that a row leaves out keep their
// defaults, and the expectations lean on that: a finished row without .shown expects status 0,
// while the last row, with .shown false, expects 1 although all its files are kept.
struct Row {
  const char* what;
  RunEnd end;
  // After a stop by signal this is 128 plus the signal's number: SIGHUP is 1 and gives 129, SIGINT
  // is 2 and gives 130, SIGTERM is 15 and gives 143. A program's own 7 passes through, but 256
  // becomes 1, since the low eight bits a shell sees would read as success.
  int status;
  // In the finished rows this equals .written, even when a signal or a failure came in between;
  // every other way of ending keeps nothing, whatever was asked for.
  Outputs kept;
  // In the order they are said: a failed write comes before the stats line, but a status out of
  // range comes after it. A failure marked .while_stopping is left out, though without a signal in
  // the row it still makes the status 1. Stats are dropped after a signal or a failed program.
  std::vector<std::string> lines;
};

// Where two causes meet, the rows fix which one wins. A missing display with SIGINT pending stays
// a failure with status 1, not 130, while SIGTERM during the finishing of files turns a finished
// run into 143. The wording follows too: with one file already renamed the line speaks of the
// files not finished, with none it says no file was written.
TEST(RunEnding, EveryWayARunEndsGivesItsStatusFilesAndLines) {
  const Row rows[] = {
      {"its frames done: every file asked for keeps its name, the program's status",
       {.how = How::finished, .frames = 70, .asked = all_three, .written = all_three},
       0,
       all_three,
       {}},
      {"Escape in the window, with --stats",
       {.how = How::finished, .frames = 100, .stats = stats_line},
       0,
       none,
       {stats_line}},
      {"a status of the program's own",
       {.how = How::finished, .status = 7, .asked = all_three, .written = all_three},
       7,
       all_three,
       {}},
      {"a status a shell would read as 0",
       {.how = How::finished, .status = 256, .stats = stats_line},
       1,
       none,
       {stats_line, "the program ended with status 256, outside 0..255"}},
      {"a negative status",
       {.how = How::finished, .status = -1},
       1,
       none,
       {"the program ended with status -1, outside 0..255"}},
      {"a replay's log that cannot be used: a bad command line, nothing written",
       {.how = How::bad_replay,
        .asked = all_three,
        .failures = {{.line = "session.log line 3: not an input event"}}},
       2,
       none,
       {"session.log line 3: not an input event"}},
      {"the input log with the files, finished first",
       {.how = How::finished,
        .asked = outputs({Output::input_log, Output::dump}),
        .written = outputs({Output::input_log, Output::dump})},
       0,
       outputs({Output::input_log, Output::dump}),
       {}},
      {"descriptors 0..2 cannot be opened: nowhere to say so",
       {.how = How::no_standard_streams, .asked = all_three},
       1,
       none,
       {}},
      {"an output that cannot be opened before the first frame",
       {.how = How::outputs_unopened,
        .asked = all_three,
        .failures = {{.line = "cannot write out: Is a directory"}}},
       1,
       none,
       {"cannot write out: Is a directory"}},
      {"a signal ends the wait for a fifo's reader",
       {.how = How::outputs_unopened,
        .signal = SIGTERM,
        .asked = outputs({Output::dump}),
        .failures = {{.line = "cannot write f: Interrupted system call", .while_stopping = true}}},
       143,
       none,
       {"stopped by SIGTERM after 0 frames; no file written"}},
      {"no display for the window",
       {.how = How::no_front_end, .asked = all_three, .failures = {{.line = "no display"}}},
       1,
       none,
       {"no display"}},
      {"no display, with a signal come meanwhile: still the display's failure",
       {.how = How::no_front_end, .signal = SIGINT, .failures = {{.line = "no display"}}},
       1,
       none,
       {"no display"}},
      {"headless, Ctrl+C",
       {.how = How::stopped, .signal = SIGINT, .frames = 512, .asked = all_three},
       130,
       none,
       {"stopped by SIGINT after 512 frames; no file written"}},
      {"headless, kill, after one frame, with --stats",
       {.how = How::stopped, .signal = SIGTERM, .frames = 1, .stats = stats_line},
       143,
       none,
       {"stopped by SIGTERM after 1 frame; no file written"}},
      {"headless, the terminal closed",
       {.how = How::stopped, .signal = SIGHUP, .frames = 3},
       129,
       none,
       {"stopped by SIGHUP after 3 frames; no file written"}},
      {"the program ran out of memory: no file, its message, no --stats",
       {.how = How::program_failed,
        .status = 1,
        .asked = all_three,
        .failures = {{.line = "out of memory"}},
        .stats = stats_line},
       1,
       none,
       {"out of memory"}},
      {"the program threw: no file, one line for it, no --stats",
       {.how = How::program_failed,
        .status = 0,
        .asked = all_three,
        .failures = {{.line = "the program failed: the level file is missing"}},
        .stats = stats_line},
       1,
       none,
       {"the program failed: the level file is missing"}},
      {"a recording that cannot be written: no file at all, then --stats",
       {.how = How::recording_failed,
        .frames = 40,
        .asked = all_three,
        .failures = {{.line = "cannot write r.gif: File too large"}},
        .stats = stats_line},
       1,
       none,
       {"cannot write r.gif: File too large", stats_line}},
      {"a dump that cannot be written after the last frame: the others are still finished",
       {.how = How::finished,
        .asked = all_three,
        .written = outputs({Output::recording, Output::screenshot}),
        .failures = {{.line = dump_error}},
        .stats = stats_line},
       1,
       outputs({Output::recording, Output::screenshot}),
       {dump_error, stats_line}},
      {"a --screenshot --at past the run's last frame: none of the shots, the others finished",
       {.how = How::finished,
        .frames = 5,
        .asked = outputs({Output::frame_shots, Output::dump}),
        .written = outputs({Output::dump}),
        .failures = {{.line = "no screenshot b.png: the run ended at frame 5, before frame 6"}}},
       1,
       outputs({Output::dump}),
       {"no screenshot b.png: the run ended at frame 5, before frame 6"}},
      {"--screenshot --at shots taken and renamed, with the final screen",
       {.how = How::finished,
        .frames = 30,
        .asked = outputs({Output::frame_shots, Output::screenshot}),
        .written = outputs({Output::frame_shots, Output::screenshot})},
       0,
       outputs({Output::frame_shots, Output::screenshot}),
       {}},
      {"a signal while the files are finished: those renamed stay, the rest go",
       {.how = How::finished,
        .signal = SIGTERM,
        .frames = 100,
        .asked = all_three,
        .written = outputs({Output::recording}),
        .stats = stats_line},
       143,
       outputs({Output::recording}),
       {"stopped by SIGTERM after 100 frames; the files not finished were removed"}},
      {"a signal before the first file was finished, its broken write not said",
       {.how = How::finished,
        .signal = SIGINT,
        .frames = 100,
        .asked = outputs({Output::dump}),
        .failures = {{.line = "cannot write a.bin: Interrupted system call",
                      .while_stopping = true}}},
       130,
       none,
       {"stopped by SIGINT after 100 frames; no file written"}},
      {"a failure while a signal was pending is not said, but is a failure",
       {.how = How::finished,
        .asked = outputs({Output::dump, Output::stages}),
        .written = outputs({Output::dump}),
        .failures = {{.line = "cannot write stages/gradient.png: Interrupted system call",
                      .while_stopping = true}}},
       1,
       outputs({Output::dump}),
       {}},
      {"the terminal could not be made itself again",
       {.how = How::finished, .asked = all_three, .written = all_three, .shown = false},
       1,
       all_three,
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The signal and the errors are plain values in the row; the test itself raises no signal and
    // opens no output, so the rows can run in any order.
    const host::Ending ending = host::decide_ending(row.end);
    EXPECT_EQ(ending.status, row.status);
    // Whole sets are compared, so an output kept by mistake fails the row just as a lost one does.
    EXPECT_EQ(ending.kept, row.kept);
    // Count, order and text must all match; an empty list demands silence.
    EXPECT_EQ(ending.lines, row.lines);
  }
}

// The answer depends on how the run ended and nothing else: no signal or status is passed in. A
// finished run with a signal pending therefore still gets true here, and the rows above settle
// what is kept in that case.
TEST(RunEnding, OnlyAProgramThatEndedByItselfHasItsFilesFinished) {
  const struct {
    How how;
    bool finishes;
  } cases[] = {
      {How::bad_replay, false},       {How::no_standard_streams, false},
      {How::outputs_unopened, false}, {How::no_front_end, false},
      {How::stopped, false},          {How::program_failed, false},
      {How::recording_failed, false}, {How::finished, true},
  };
  for (const auto& c : cases) {
    // How is a scoped enum with no conversion to a number of its own, so the cast gives a failure
    // message something to print.
    EXPECT_EQ(host::finishes_outputs(c.how), c.finishes) << static_cast<int>(c.how);
  }
}

}  // namespace

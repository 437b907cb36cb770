// How a run ends, decided in one place: from what happened (how the program's
// run came to an end, the stop signal, which outputs were asked for and which
// were written, the failures on the way) to the exit status, the outputs that
// keep their names and the lines said on stderr, in order.
//
// The run gathers the facts as it goes and asks once, at the end; the table
// in docs/output-files.md is this function's, row by row, and so is its test
// (tests/host/desktop/run/ending_test.cpp). A new way for a run to end is a
// new How, a case in decide_ending and a row of the test.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

// The files a run writes, in the order they are finished.
// frame_shots: every --screenshot FILE --at N, together.
enum class Output { input_log, recording, frame_shots, screenshot, dump, stages };
inline constexpr std::size_t output_kinds = 6;

struct RunEnd {
  enum class How {
    bad_replay,           // --replay's log cannot be used: a bad command line
    no_standard_streams,  // descriptors 0..2 could not be made to exist: nowhere to say so
    outputs_unopened,     // an output could not be opened before the first frame
    no_front_end,         // no display for the window, no terminal for the terminal
    stopped,              // headless: a stop signal ended the run after `frames`
    program_failed,       // the program ended with its failure status (out of memory)
    recording_failed,     // a write of the recording failed: the run was cut short
    finished,             // the program ended by itself: its frames done, or Escape
  };
  How how = How::finished;
  int status = 0;  // the program's own
  int signal = 0;  // the stop signal that ends the run, 0 for none
  std::uint64_t frames = 0;
  std::array<bool, output_kinds> asked{};    // by Output
  std::array<bool, output_kinds> written{};  // finished and renamed to their names
  // What failed, in order. A failure that came while a stop signal was
  // pending (a write it broke off) is not said: the signal is the cause.
  struct Failure {
    std::string line{};
    bool while_stopping = false;
  };
  std::vector<Failure> failures{};
  bool shown = true;                   // the terminal was itself again at the end
  std::optional<std::string> stats{};  // --stats' line, when asked for
};

struct Ending {
  int status = 0;
  // By Output: which hold the run's file at the end (the run renames each as
  // it finishes it, so a signal midway leaves those done and no others).
  std::array<bool, output_kinds> kept{};
  std::vector<std::string> lines;  // said in this order
};

// Whether the outputs are to be finished at all: only a program that ended by
// itself, with nothing cut short, leaves files.
[[nodiscard]] bool finishes_outputs(RunEnd::How how);

[[nodiscard]] Ending decide_ending(const RunEnd& end);

}  // namespace host

// The runner: a 320 x 200 x 256 program of the toolkit's, in each edition
// the same source. On the desktop it runs on the virtual PC in the front end
// the command line chooses (a window, the terminal, or headless into files),
// with mode13's own command line; on the page, main() hands the program to
// the page, which runs it; on DOS it runs on the real PC with /T /F /D /S.
// Installed as <mode13/run_program.h>.
//
//   int my_program();  // set_video_mode(1), draw, poll_scancode() ...
//   int main(int argc, char** argv) { return mode13::run_program(argc, argv, my_program); }
//
// Returns the exit status: the program's own, 2 for a bad command line, 1
// for a run-time failure of the front end or the files.
#pragma once

#include <optional>
#include <span>

#include "host/known_runs.h"
#include "host/program_keeping.h"

namespace host {
class StageInspector;
}  // namespace host

namespace mode13 {

using Program = int (*)();
using KnownRun = host::KnownRun;  // ticks, frames, the dump's SHA-256

// What the program says of itself in --help, --version and its messages.
struct ProgramInfo {
  const char* name = nullptr;     // nullptr: the file name of argv[0]
  const char* version = nullptr;  // --version prints "name version (mode13 x.y.z)"
  const char* summary = nullptr;  // the first line of --help, after "name: "
  // A status with which the program says that it could not do its work (as
  // the demonstration's out of memory): the run then writes no file, prints
  // "name: failure_message" and ends with status 1.
  std::optional<int> failure_status = std::nullopt;
  const char* failure_message = nullptr;
  // The same program by a faster path (the same pictures), run unless the
  // command line says --plain, with the number of helper threads it may
  // start beside its own (none in the window).
  int (*fast_program)(unsigned helpers) = nullptr;
  // How the fast program keeps a frame and goes on from it (the
  // demonstration's: fast/snapshot.h), so that a step back in the window
  // goes on from a point kept on the way instead of from boot; null: from
  // boot.
  const host::ProgramKeeping* fast_keeping = nullptr;
  // Runs whose dumps are known, which --self-check makes and compares (the
  // demonstration gives its three reference runs). Record a sum with
  // `NAME --headless --ticks T --frames N --dump out.bin && sha256sum out.bin`.
  std::span<const KnownRun> known_runs = {};
  // What --stages writes: the program's stages of drawing a frame, shown
  // by an inspector of its own (the demonstration's is inspect/'s); null:
  // --stages is refused.
  host::StageInspector* inspector = nullptr;
};

// The runner itself: what run_program calls with the program's ProgramInfo
// completed.
[[nodiscard]] int run_with_info(int argc, char** argv, Program program, const ProgramInfo& info);

// mode13_add_program(NAME ... VERSION v) names the program NAME and gives it
// version v where its ProgramInfo says nothing of them.
[[nodiscard]] inline int run_program(int argc, char** argv, Program program,
                                     ProgramInfo info = {}) {
#ifdef MODE13_PROGRAM_NAME
  if (info.name == nullptr) {
    info.name = MODE13_PROGRAM_NAME;
  }
#endif
#ifdef MODE13_PROGRAM_VERSION
  if (info.version == nullptr) {
    info.version = MODE13_PROGRAM_VERSION;
  }
#endif
  return run_with_info(argc, argv, program, info);
}

}  // namespace mode13

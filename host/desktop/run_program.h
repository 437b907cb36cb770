// The runner: a 320 x 200 x 256 program of the toolkit's, run on the virtual
// PC in the front end the command line chooses (a window, or headless into
// files), with mode13's own command line.
//
//   int my_program();  // set_video_mode(1), draw, poll_scancode() ...
//   int main(int argc, char** argv) { return mode13::run_program(argc, argv, my_program); }
//
// Returns the exit status: the program's own, 2 for a bad command line, 1
// for a run-time failure of the front end or the files.
#pragma once

namespace mode13 {

using Program = int (*)();

int run_program(int argc, char** argv, Program program);

}  // namespace mode13

// Settings that last: the options a settings file (config_file.h) may give,
// under the command line's own checks, and what the window remembers there.
//
// The command line wins: a key it gives is not taken from the file. The
// keys are the long options that say how a run is shown, paced and
// recorded, not what it is (its ticks, frames, files):
//
//   fps, scale, any-scale, aspect, scanlines, fullscreen, every-frame,
//   record-format, video-scale, stats, capture-dir, and in a program with
//   a faster path plain and threads
//
// A flag's value is true or false (yes/no, on/off, 1/0). A fault of the
// file is one line naming it, the line and the fault, and status 2:
//   "mode13: ~/.config/mode13.conf:3: unknown key 'scal'"
#pragma once

#include <string>

#include "host/desktop/command_line/command_line.h"
#include "host/result.h"

namespace host {

// parse_command_line, then the settings file of the program's name unless
// --no-config (or --help, --version, a bad command line) ends it first;
// options.config is the file read.
Parsed parse_with_config(int argc, const char* const* argv, const Identity& identity);

// The keys a file may give, and whether `key` is one (for a program with or
// without the faster path).
[[nodiscard]] bool config_key(const std::string& key, bool fast_path);

// The window's scale, 4:3 and scanlines as they were when the run ended,
// written into the settings file where they changed during the run. Nothing
// without a file to read (--no-config) or a window; a failure is one line
// and leaves the run's status as it is.
void remember_window_look(const Options& options, const WindowLooks& looks);

// Where F12 and F9 write: --capture-dir (a file's "~/" is the home folder),
// else with --from-desktop the XDG pictures folder (XDG_PICTURES_DIR of
// user-dirs.dirs, as xdg-user-dir reads it; the home folder when it is not
// set), else the current folder (empty). The folder is made if missing;
// a failure is its one line.
[[nodiscard]] Result<std::string> capture_folder(const Options& options);

// XDG_PICTURES_DIR in the text of a user-dirs.dirs file, with $HOME as
// `home`; empty when it is not there.
[[nodiscard]] std::string pictures_folder_in(const std::string& text, const std::string& home);

}  // namespace host

// The command line of mode13.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/desktop/files/recording_format.h"

namespace host {

class StageInspector;

// --screenshot FILE --at N: the screen as it is at frame N (N keyboard
// polls, as --frames counts them).
struct FrameShot {
  std::string path;
  std::uint32_t at = 0;
};

// How the window looked when it opened and when the run ended (filled in by
// the window), for the settings it remembers.
struct WindowLook {
  int scale = 0;  // the picture's whole scale
  bool aspect = false;
  bool scanlines = false;
};
struct WindowLooks {
  bool shown = false;  // the window opened
  WindowLook first;
  WindowLook last;
};

struct Options {
  std::string name = "mode13";  // the program's, for its messages and file names
  // What its files say wrote them (the --version line): "mode13 1.0.0",
  // "paint 1.2 (mode13 1.0.0)"; empty: mode13's.
  std::string software;
  bool headless = false;
  bool terminal = false;                // --terminal: the picture in this terminal
  bool terminal_exact = false;          // --terminal=exact: 24-bit colour whatever it claims
  bool terminal_half = false;           // --terminal=half: 160 x 50 cells at most
  bool terminal_256 = false;            // --terminal=256: xterm's 256 colours, whatever it claims
  std::optional<std::uint32_t> frames;  // Escape from this poll on
  std::optional<std::uint32_t> ticks;   // BIOS tick count at boot
  std::optional<std::uint32_t> fps;     // emulated frames a second; empty = max
  bool fps_given = false;               // --fps on the command line, not the default
  std::uint32_t scale = 0;              // 0 = the largest that fits (--scale fit)
  bool any_scale = false;               // the window's picture at any size, not whole scales
  bool aspect = false;
  bool fullscreen = false;
  bool scanlines = false;
  bool every_frame = false;            // record every frame, not at most 50 images a second
  std::string screenshot;              // the final screen
  std::vector<FrameShot> frame_shots;  // --screenshot FILE --at N, in the order given
  std::string record;
  std::string dump;
  // F9's recordings (--record's file has the format its name says); video
  // recordings' pixels video_scale x video_scale, 0 for the format's default.
  RecordingFormat record_format = RecordingFormat::gif;
  std::uint32_t video_scale = 0;
  bool stats = false;
  bool plain = false;                    // the literal procedures, not the fast path
  std::optional<std::uint32_t> threads;  // headless: threads drawing; empty = one a core
  // Checks instead of a run: the program's known runs, or the one run of
  // --ticks and --frames against a sum recorded from it.
  bool self_check = false;
  std::string expect;                        // 64 hex digits, or empty
  std::string stages;                        // --stages DIR: the final frame's stages, as files
  std::string record_input;                  // --record-input: the run's input log
  std::string replay;                        // --replay: the input log to run with
  std::optional<std::uint32_t> start_frame;  // the window shows the run from this frame
  bool paused = false;                       // the window starts paused
  // Not an option: the program's stage inspector, when it has one (the
  // window's F6 panel shows it).
  StageInspector* inspector = nullptr;
  // Settings that last (config_options.h): the folder F12 and F9 write in
  // (empty: the current one), started from the desktop entry, no settings
  // file; the file read (empty: none); the window's looks, when the window
  // is to remember them.
  std::string capture_dir;
  bool from_desktop = false;
  bool no_config = false;
  std::string config;
  WindowLooks* looks = nullptr;
};

// The input log that draws a run's pictures again: the one it writes, else
// the one it replays; empty when it has none.
inline const std::string& redrawing_log(const Options& options) {
  return options.record_input.empty() ? options.replay : options.record_input;
}

inline constexpr int exit_ok = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;

struct Parsed {
  Options options;
  std::optional<int> exit_status;  // set when the program ends here (help, version, error)
  // Options that will not do what they seem to, one line each, for the
  // runner to say before the run (the parser itself prints only help, the
  // version and errors).
  std::vector<std::string> warnings;
};

// Who answers --help and --version, and names itself in every message.
struct Identity {
  std::string name;        // "fade"
  std::string version;     // the line --version prints: "fade 1.2 (mode13 1.0.0)"
  std::string summary;     // the first line of --help
  bool fast_path = false;  // it has a faster path: --plain and --threads
};

// mode13 itself: "mode13", "mode13 1.0.0".
Identity mode13_identity();
// A program of the toolkit's user: `name` (empty: the file name of argv[0])
// and its own `version` (may be empty), run by mode13 of this version; the
// name "mode13" is mode13's own. With `fast_path` it takes --plain and
// --threads.
Identity program_identity(const std::string& name, const std::string& version,
                          const std::string& summary, const char* argv0, bool fast_path = false);

// Parses argv; prints help, the version or one line naming the bad option;
// gives a line in `warnings` for each option that will not do what it
// seems to.
Parsed parse_command_line(int argc, const char* const* argv,
                          const Identity& identity = mode13_identity());

// The same, saying nothing: a fault's line is kept in `fault` (help and
// the version are not asked for this way).
Parsed parse_command_line_quietly(int argc, const char* const* argv, const Identity& identity,
                                  std::string& fault);

// What --help prints: within 80 columns (for a summary that is).
[[nodiscard]] std::string help_text(const Identity& identity = mode13_identity());

// The default frame rate of the window and of the emulated clock.
inline constexpr std::uint32_t default_fps = 70;
inline constexpr std::uint32_t default_headless_frames = 70;

}  // namespace host

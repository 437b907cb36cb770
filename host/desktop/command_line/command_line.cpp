/*
 * Turns the command line into an Options record, a list of warnings or an exit status, and builds
 * the program's identity and help text. CLI11 does the splitting and the flags; values with a
 * range or a special word arrive as text and are checked here, so that faults read in one voice.
 * The first fault goes to usage_error() and ends the parse, while warnings are gathered last and
 * let the run go on. Later checks read fields that earlier ones filled in, so their order matters.
 * A quiet parse diverts the fault through a shared pointer.
 */
#include "host/desktop/command_line/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/desktop/files/output_path.h"
#include "host/desktop/process/messages.h"
#include "host/program_version.h"
#include "host/sha256.h"

namespace host {

namespace {

// Held in 64 bits, like the bounds that whole_number() and check_number() take, although every
// accepted value fits in 32.
constexpr std::uint64_t max_u32 = std::numeric_limits<std::uint32_t>::max();
// The help text spells out this limit and the three below as plain digits ("1..10000", "1..64",
// "1..16"), so a change here needs the same change there.
constexpr std::uint32_t max_fps = 10000;
constexpr std::uint32_t max_scale = 64;
constexpr std::uint32_t max_threads = 64;
constexpr std::uint32_t max_video_scale = 16;

// A whole decimal number within [low, high], or nothing.
std::optional<std::uint32_t> whole_number(const std::string& text, std::uint64_t low,
                                          std::uint64_t high) {
  // Parsing into 64 bits lets a number just past the 32-bit range, such as 4294967296, be read
  // whole and then refused by the comparison with `high`. One too long even for 64 bits comes back
  // as an error.
  std::uint64_t value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  const auto [end, error] = std::from_chars(first, last, value);
  // `end != last` refuses trailing characters, so "70x" is no number. A sign or a leading space
  // already stops from_chars, which accepts neither for an unsigned type.
  if (text.empty() || error != std::errc{} || end != last || value < low || value > high) {
    return std::nullopt;
  }
  // The cast loses nothing as long as `high` is at most max_u32, which holds for every caller
  // here.
  return static_cast<std::uint32_t>(value);
}

// After the summary and the usage line; "the demonstration" is the
// program's own name for itself, "the program" in a program of the
// toolkit's.
constexpr const char* help_options = R"(Options:
  --headless             no window: run, then write the requested files
  --terminal[=MODES]     the picture in this terminal, two pixels a cell
                         (=exact: 24-bit colour whatever COLORTERM says;
                         =256: xterm's 256 colours; =half: 160 x 50 cells;
                         =half,256 both: less to send)
  --frames N             exactly N frames, then the demonstration ends
                         (1..4294967295; headless default 70; in the window:
                         until Escape)
  --ticks T              BIOS tick count at boot (0..4294967295; default: the
                         ticks since midnight); the same T repeats a run
  --fps N|max            emulated speed, 1..10000 frames a second or max
                         (default 70; headless runs go at max)
  --scale N|fit          each pixel N x N in the window (1..64), or fit
                         (the default): the largest whole scale that fits
  --any-scale            the picture fills the window at any size, not only
                         whole scales (nearest neighbour: uneven pixels)
  --aspect               the 4:3 shape a CRT gave the picture (320 x 240)
  --scanlines            the scan lines of a CRT, at a scale of 2 or more
  --fullscreen           start fullscreen
  --screenshot FILE.png  the final screen as an indexed PNG
  --screenshot FILE.png --at N
                         the screen at frame N instead (1..4294967295, as
                         --frames counts); several allowed, and one without
                         --at for the final screen
  --record FILE.gif      the run as an animated GIF that plays at speed in
                         web browsers: at most 50 images a second
  --every-frame          record every frame (delays under 2 hundredths, for
                         tools that honour them)
  --record FILE.mp4      every frame at --fps as a video: .mp4 (H.264), .webm
                         (VP9), .mkv (lossless FFV1), .apng or .png (APNG, the
                         exact colours)
  --video-scale N        each pixel N x N in a video (1..16; default 4 for .mp4
                         and .webm, 1 for the lossless ones); --aspect: 4:3
  --record-format NAME   what F9 records: gif (default), mp4, webm, mkv, apng
  --dump FILE            the final video memory and DAC as raw bytes
  --stages DIR           the final frame's stages (palette, colour index, shade
                         table, heat field, frame parameters, gradient) as
                         PNGs and stages.json in DIR (made if missing)
  --stats                on stderr at exit: tick count, set-up time, frames
                         drawn, frames a second
)";

// Only a program with a faster path has these.
constexpr const char* help_fast_path =
    R"(  --plain                the literal procedures alone, without the fast path
                         (the same pictures, slower)
  --threads N            headless: threads the fast path draws with, 1..64
                         (default: one a core, up to 16, or 4 recording a video;
                         the same pictures)
)";

// This text names the demonstration's own runs and does not go through replaced(). The variant
// below serves every other program, and help_text() picks one of the two.
constexpr const char* help_self_check =
    R"(  --self-check           make the known runs (the demonstration's: its three
                         reference runs) headless, a line each with the dump's
                         SHA-256, and a verdict; status 1 when one differs
)";
constexpr const char* help_program_self_check =
    R"(  --self-check           make the program's known runs headless, a line each
                         with the dump's SHA-256, and a verdict; status 1
                         when one differs
)";

// help_text() searches this text for "the demonstration", "mode13-NNNN" and "mode13.conf" and puts
// the program's own words there. Each phrase must stay on one line and keep its exact spelling, or
// the substitution passes over it.
constexpr const char* help_rest =
    R"(  --expect SHA256        make the headless run of --ticks T and --frames N
                         (default 70) and compare its dump's SHA-256
  --record-input FILE    the run's input (keys, mouse) as an input log
  --replay FILE          run with the input of a log (its ticks and fps);
                         headless default: as many frames as it was made with
  --start-frame N        the window (or terminal) runs unshown to frame N,
                         then shows it
  --paused               the window (or terminal) starts paused (at
                         --start-frame's frame)
  --capture-dir DIR      the folder F12 and F9 write in (made if missing;
                         default: the current one, or with --from-desktop,
                         which the desktop entry gives, the pictures folder)
  --no-config            neither read ~/.config/mode13.conf (the long options
                         as key = value lines) nor remember the window's
                         scale, 4:3 and scanlines there
  --help, --version      this text; the version

Keys in the window (they never reach the virtual PC):
  Esc                    end the demonstration (it looks once a frame; also
                         while paused)
  F5, Alt+Pause          pause and resume: the machine and its clock stop
  F10                    one frame more, then pause
  Shift+F10              one frame back (the run made again), then pause
  Ctrl+F10, +Shift       100 frames on, 100 back, then pause
  F4                     fast forward on and off (as fast as it goes)
  Shift+F4               slow motion on and off (a quarter of the speed)
  F12                    save the screen as mode13-NNNN.png
  F9                     start or stop recording mode13-NNNN.gif (or the
                         --record-format's extension)
  F11, Alt+Enter         fullscreen on and off
  F8                     the 4:3 shape on and off
  Shift+F8               the window back to the largest size that fits
  F7                     scanlines on and off
  F6                     the stage inspector beside the picture (Tab, 1..6:
                         its views; the demonstration's palette, colour index,
                         shade table, heat field, frame parameters, gradient)
Every other key goes to the virtual PC's keyboard.

)";

// Chosen whole by help_text() rather than adapted word by word, because the meaning differs too:
// the demonstration ends with 0, another program with its own status.
constexpr const char* help_exit =
    R"(Exit status: 0 when the demonstration ended, 2 for a bad command line,
1 for a failure while running.
)";
constexpr const char* help_program_exit =
    R"(Exit status: the program's own when it ends, 2 for a bad command line,
1 for a failure while running.
)";

constexpr const char* help_more =
    R"(More: docs/window.md (the window), docs/terminal.md (the terminal),
docs/recording.md (recordings).
)";

// `text` with every `from` as `to`.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a `to` that contains `from` is not replaced
  // again. `from` must not be empty: an empty one matches everywhere and the loop would not end.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// True when `path` ends in `extension`, in any case.
bool has_extension(const std::string& path, std::string_view extension) {
  // Without this test the subtraction below would wrap around for a path shorter than the
  // extension, and substr() would throw.
  if (path.size() < extension.size()) {
    return false;
  }
  const std::string_view tail = std::string_view(path).substr(path.size() - extension.size());
  // Only the path's side is lowered, so `extension` must be given in lower case: "A.PNG" matches
  // ".png", but nothing matches ".PNG". The cast keeps tolower() defined for bytes above 127.
  return std::equal(tail.begin(), tail.end(), extension.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

// Options that would not do what they seem to are warned about, and the run
// goes on: the files it writes are still exactly what was asked for, and a
// script that passes one set of options to every run keeps working.
std::vector<std::string> warnings_for(const Options& o, const CLI::App& app) {
  // Runs after o.headless has its final value, so --self-check and --expect count as headless
  // here. A --record path with no known extension counts as a GIF, and --record-format matters
  // only where F9 exists, that is, not headless.
  std::vector<std::string> warnings;
  const auto warn = [&warnings](std::string line) { warnings.push_back(std::move(line)); };
  // --video-scale shapes the video formats' pixels: --record's file, or what
  // F9 records in the window and the terminal.
  const bool records_video =
      (!o.record.empty() &&
       format_of_path(o.record).value_or(RecordingFormat::gif) != RecordingFormat::gif) ||
      (!o.headless && o.record_format != RecordingFormat::gif);
  // count() tells an option that was given from a default, which the value in Options cannot.
  // CLI11 throws for a name that was never added, so each name counted here must be registered for
  // every identity.
  if (app.count("--video-scale") > 0 && !records_video) {
    warn(
        "--video-scale applies to video recordings (.mp4, .webm, .mkv, .apng), and this run "
        "makes none");
  }
  if (o.headless && (app.count("--capture-dir") > 0 || o.from_desktop)) {
    // When both options were given, only --capture-dir is named.
    warn(std::string(app.count("--capture-dir") > 0 ? "--capture-dir" : "--from-desktop") +
         " is for F12 and F9 in the window and the terminal; a headless run has neither");
  }
  if (o.headless || o.terminal) {
    std::string window_only;
    // Counts the window options given: it places the commas and picks "is" or "are". With --scale
    // and --fullscreen the line starts "--scale, --fullscreen are for the window only".
    int named = 0;
    // A video recording takes --aspect as well.
    const bool video = !o.record.empty() && format_of_path(o.record).value_or(
                                                RecordingFormat::gif) != RecordingFormat::gif;
    for (const char* name : {"--scale", "--any-scale", "--aspect", "--scanlines", "--fullscreen"}) {
      if (app.count(name) > 0 && !(video && std::string_view(name) == "--aspect")) {
        window_only += (named++ == 0) ? name : std::string(", ") + name;
      }
    }
    if (o.headless && (app.count("--start-frame") > 0 || o.paused)) {
      warn(
          "--start-frame and --paused are for the window and the terminal; headless, --frames N "
          "ends on frame N");
    }
    if (named > 0) {
      warn(window_only + (named == 1 ? " is" : " are") + " for the window only; " +
           (o.terminal ? "the terminal shows 320 x 100 or 160 x 50 cells"
                       : "--headless files are always 320 x 200"));
    }
  }
  if (o.headless) {
    // Every option that produces output or a verdict has to be in this condition; a new one left
    // out would be told that the run writes nothing.
    if (o.screenshot.empty() && o.frame_shots.empty() && o.record.empty() && o.dump.empty() &&
        !o.stats && !o.self_check && o.expect.empty() && o.stages.empty() &&
        o.record_input.empty()) {
      warn("--headless with no --screenshot, --record, --dump or --stats writes nothing");
    }
    // Asked only of headless runs, since in the window or the terminal F9 may still start a
    // recording for --every-frame to apply to.
    if (o.every_frame && o.record.empty()) {
      warn("--every-frame applies to recordings, and there is no --record");
    }
  }
  // A file of its own (not a device, a fifo, /dev/stdout, a folder, a path
  // that cannot be written: those get their own answer) is told by its
  // name.
  const auto named_file = [](const std::string& path) {
    // Only a path that resolves without error to a regular file, or to nothing yet, qualifies for
    // a remark about its extension.
    const OutputTarget target = resolve_output(path);
    return target.error == 0 && !target.in_place &&
           (target.kind == OutputKind::absent || target.kind == OutputKind::regular);
  };
  std::vector<std::string> shots = {o.screenshot};
  for (const FrameShot& shot : o.frame_shots) {
    shots.push_back(shot.path);
  }
  for (const std::string& shot : shots) {
    // The tests run from cheap to costly: the path is resolved only when there is a name and its
    // extension is wrong. The empty entry is a run without a final screenshot.
    if (!shot.empty() && !has_extension(shot, ".png") && named_file(shot)) {
      warn("--screenshot writes a PNG, but " + shot + " does not end in .png");
    }
  }
  // format_of_path() gives nothing for an extension it does not know. The file is then treated as
  // a GIF, as in the tests above, and the warning says so.
  if (!o.record.empty() && !format_of_path(o.record) && named_file(o.record)) {
    warn("--record writes a GIF, but " + o.record +
         " does not end in .gif (nor .mp4, .webm, .mkv, .apng, .png)");
  }
  return warnings;
}

// CLI11's errors in the voice of the rest ("--frames given more than once"
// rather than "--frames: At Most 1 required but received 2").
std::string parse_error_text(const CLI::ParseError& error, const CLI::App& app) {
  // CLI11 words these errors as "--frames: ...", so the part before the first colon is the
  // option's name. The type of the error picks the sentence, and any other kind keeps CLI11's own
  // text.
  std::string what = error.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    std::string extras;
    // Lists all the leftover arguments in one message, for example "no such option or argument:
    // '--foo', 'bar'".
    for (const std::string& extra : app.remaining()) {
      extras += (extras.empty() ? "'" : ", '") + extra + "'";
    }
    return "no such option or argument: " + (extras.empty() ? what : extras);
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    const std::string option = what.substr(0, what.find(':'));
    // An ArgumentMismatch covers both too few and too many values, and only its wording tells them
    // apart. This test therefore depends on CLI11's English text and needs a look when the library
    // is updated.
    if (what.find("missing") != std::string::npos) {
      return option + " takes a value";
    }
    return option + " given more than once";
  }
  return what;
}

// Where a quiet parse keeps its fault, instead of saying it.
std::string* kept_fault = nullptr;

// Every refusal in this file passes through here, so this is the one place where a quiet parse
// differs from a loud one. The kept message leaves out the program's name and the pointer to
// --help. It does not set the exit status; the caller does.
void usage_error(const std::string& program, const std::string& message) {
  if (kept_fault != nullptr) {
    *kept_fault = message;
    return;
  }
  say(program, message + " (see " + program + " --help)");
}

bool check_number(const std::string& program, const std::string& name, const std::string& text,
                  std::uint64_t low, std::uint64_t high, std::optional<std::uint32_t>& out,
                  const char* also = "") {
  // On failure `out` is left empty. `also` names a word the caller accepts besides numbers: with "
  // or max" the message reads "--fps takes a whole number from 1 to 10000 or max, not 'x'".
  out = whole_number(text, low, high);
  if (!out) {
    usage_error(program, name + " takes a whole number from " + std::to_string(low) + " to " +
                             std::to_string(high) + also + ", not '" + text + "'");
    return false;
  }
  return true;
}

// Each output given names a file, and no two name the same one: the
// second would silently take the first one's place. Paths are compared by
// where they lead (symlinks followed, the same file or the same name in the
// same folder), not as written.
bool check_outputs(const CLI::App& app, const Options& o) {
  // The paths are references into `o`, not copies, because the loop recognises the --screenshot
  // row by comparing addresses.
  const struct {
    const char* option;
    const std::string& path;
  } outputs[] = {{"--screenshot", o.screenshot},
                 {"--record", o.record},
                 {"--dump", o.dump},
                 {"--record-input", o.record_input}};
  std::vector<std::pair<std::string, OutputTarget>> given;
  // Needs frame_shots() to have run: it decides whether o.screenshot is a final screen or stays
  // empty because each --screenshot had its --at.
  for (const auto& output : outputs) {
    // --screenshot's file is the final screen's only when it has no --at.
    if (app.count(output.option) == 0 || (&output.path == &o.screenshot && o.screenshot.empty())) {
      continue;
    }
    if (output.path.empty()) {
      usage_error(o.name, std::string(output.option) + " takes a file name, not ''");
      return false;
    }
    OutputTarget target = resolve_output(output.path);
    // Compares with every output accepted so far, which covers each pair once. The target is moved
    // into `given` only after this loop, since the comparison still needs it.
    for (const auto& [option, earlier] : given) {
      if (same_output(earlier, target)) {
        usage_error(o.name, option + " and " + output.option + " name the same file, '" +
                                output.path + "'");
        return false;
      }
    }
    given.emplace_back(output.option, std::move(target));
  }
  // The shots with --at are held against the options above and against each other. For
  // "--screenshot a.png --at 5 --screenshot a.png" the final screen is already in `given`, so
  // frame 5 is refused as the same file.
  for (const FrameShot& shot : o.frame_shots) {
    OutputTarget target = resolve_output(shot.path);
    for (const auto& [option, earlier] : given) {
      if (same_output(earlier, target)) {
        usage_error(o.name, option + " and --screenshot --at " + std::to_string(shot.at) +
                                " name the same file, '" + shot.path + "'");
        return false;
      }
    }
    given.emplace_back("--screenshot --at " + std::to_string(shot.at), std::move(target));
  }
  return true;
}

// Each --at N belongs to the --screenshot just before it: that one is the
// screen at frame N, and at most one --screenshot (the final screen) has
// none.
bool frame_shots(const CLI::App& app, const std::vector<std::string>& shots,
                 const std::vector<std::string>& ats, Options& o) {
  // `shot` and `at` count the options met so far and so index the two value lists, which CLI11
  // fills separately. For "--screenshot a.png --at 5 --screenshot b.png", a.png is paired with
  // frame 5, and b.png is left over as the final screen.
  std::size_t shot = 0;
  std::size_t at = 0;
  bool last_has_at = true;  // no --screenshot yet
  std::vector<std::string> finals;
  for (const CLI::Option* option : app.parse_order()) {
    if (option->get_name() == "--screenshot") {
      // The screenshot before this one got no --at, so it wants the final screen. `shot` has not
      // moved on yet, so shot - 1 is still that earlier one.
      if (!last_has_at) {
        finals.push_back(shots[shot - 1]);
      }
      ++shot;
      last_has_at = false;
      continue;
    }
    if (option->get_name() != "--at") {
      continue;
    }
    const std::string& text = ats[at++];
    // True both before the first --screenshot and after one that already has its frame; `shot`
    // tells the two cases apart for the message.
    if (last_has_at) {
      usage_error(o.name, shot == 0
                              ? "--at N follows the --screenshot FILE it is for"
                              : "--screenshot " + shots[shot - 1] + " has more than one --at");
      return false;
    }
    std::optional<std::uint32_t> frame;
    if (!check_number(o.name, "--at", text, 1, max_u32, frame)) {
      return false;
    }
    o.frame_shots.push_back({.path = shots[shot - 1], .at = *frame});
    last_has_at = true;
  }
  // The loop settles a screenshot only when the next one arrives, so the last one is settled here.
  if (!last_has_at) {
    finals.push_back(shots[shot - 1]);
  }
  if (finals.size() > 1) {
    usage_error(o.name, "--screenshot without --at (the final screen) given more than once");
    return false;
  }
  // Empty names are refused here because an empty o.screenshot means "no final screen" from now
  // on; check_outputs() would pass over one in silence.
  const bool unnamed =
      std::ranges::any_of(finals, [](const std::string& path) { return path.empty(); }) ||
      std::ranges::any_of(o.frame_shots, [](const FrameShot& given) { return given.path.empty(); });
  if (unnamed) {
    usage_error(o.name, "--screenshot takes a file name, not ''");
    return false;
  }
  o.screenshot = finals.empty() ? std::string() : finals.front();
  return true;
}

// --terminal's modes: nothing, or exact, half and 256 separated by commas,
// each at most once, exact and 256 not both.
bool terminal_modes(const std::string& text, Options& o) {
  // Traced for "half,256": the first mode is characters 0 to 3 and `start` becomes 5; no further
  // comma is found, so `end` is 8 and the second mode is "256". Empty text skips the loop and is
  // valid. Flags set before a refusal stay set, so the caller must give up the parse.
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    const std::string_view mode = std::string_view(text).substr(start, end - start);
    bool* flag = mode == "exact"  ? &o.terminal_exact
                 : mode == "half" ? &o.terminal_half
                 : mode == "256"  ? &o.terminal_256
                                  : nullptr;
    // An empty mode, as in "half,,256", matches no name and is refused like an unknown one; a flag
    // already set means the mode was repeated.
    if (flag == nullptr || *flag) {
      return false;
    }
    *flag = true;
    start = end + 1;
    // Without this test "half," would pass, because `start` would equal the size and the loop
    // would simply end.
    if (end + 1 == text.size()) {
      return false;  // a comma at the end
    }
  }
  return !(o.terminal_exact && o.terminal_256);
}

// --self-check and --expect make runs of their own, headless, and write no
// file: options that would ask otherwise are refused rather than ignored.
bool check_checks(const CLI::App& app, const Options& o) {
  // Asks whether the option was given, not whether its text is empty, so that --expect '' reaches
  // the check of the digits instead of being ignored.
  const bool expecting = app.count("--expect") > 0;
  if (!o.self_check && !expecting) {
    return true;
  }
  const char* check = o.self_check ? "--self-check" : "--expect";
  if (o.self_check && expecting) {
    usage_error(o.name, "--self-check and --expect: choose one");
    return false;
  }
  if (expecting && !is_sha256_hex(o.expect.c_str())) {
    usage_error(o.name, "--expect takes a SHA-256 of 64 hex digits, not '" + o.expect + "'");
    return false;
  }
  if (expecting && !o.ticks) {
    usage_error(o.name, "--expect needs --ticks T, the run its sum was recorded from");
    return false;
  }
  const auto given = [&app](const char* name) { return app.count(name) > 0; };
  if (o.self_check) {
    // Refused with --self-check alone: --expect needs --ticks and may take --frames to say which
    // run it compares.
    const std::array<const char*, 2> run_options = {"--ticks", "--frames"};
    const auto* named = std::ranges::find_if(run_options, given);
    if (named != run_options.end()) {
      usage_error(o.name, std::string("--self-check makes the known runs; leave out ") + *named);
      return false;
    }
  }
  // --terminal must stay in this list: these checks turn the run headless afterwards, and the
  // earlier test of --terminal against --headless sees only the flag itself.
  const std::array<const char*, 6> refused = {"--terminal", "--screenshot", "--at",
                                              "--record",   "--dump",       "--every-frame"};
  const auto* named = std::ranges::find_if(refused, given);
  if (named != refused.end()) {
    usage_error(o.name,
                std::string(check) + " writes no file and shows nothing; leave out " + *named);
    return false;
  }
  return true;
}

}  // namespace

Identity mode13_identity() {
  // help_text() compares the name with "mode13" to choose the demonstration's own wording, so the
  // two must change together.
  return program_identity("mode13", "",
                          "a classic 320 x 200, 256-colour PC demonstration, on a virtual PC",
                          nullptr, true);
}

Identity program_identity(const std::string& name, const std::string& version,
                          const std::string& summary, const char* argv0, bool fast_path) {
  Identity identity;
  identity.fast_path = fast_path;
  identity.name = name;
  // The name is the one given, else the last part of argv0 ("/opt/games/demo" gives "demo"), else
  // "program". It is settled first because the version line and the summary are built from it.
  if (identity.name.empty() && argv0 != nullptr) {
    identity.name = std::filesystem::path(argv0).filename().string();
  }
  if (identity.name.empty()) {
    identity.name = "program";
  }
  identity.version = version_line(identity.name, version, MODE13_VERSION);
  identity.summary = summary.empty()
                         ? identity.name + ": a 320 x 200, 256-colour program, on a virtual PC"
                         : identity.name + ": " + summary;
  return identity;
}

Parsed parse_command_line(int argc, const char* const* argv, const Identity& identity) {
  Parsed parsed;
  // A reference into `parsed`: CLI11 writes flags and plain paths straight into the record that is
  // returned.
  Options& o = parsed.options;
  o.name = identity.name;
  o.software = identity.version;
  CLI::App app{identity.summary, identity.name};
  // The help is written out in full (help_text()): CLI11's own runs past 80
  // columns and speaks in another voice.
  app.set_help_flag();
  // An ordinary flag, acted on only after the parse. An unknown option beside --help is therefore
  // still a usage error, while a number out of range is not, since the ranges are checked later.
  bool want_help = false;
  app.add_flag("--help,-h", want_help);
  app.set_version_flag("--version", identity.version);
  std::string frames_text;
  std::string ticks_text;
  std::string fps_text;
  std::string scale_text;
  std::string threads_text;
  app.add_flag("--headless", o.headless);
  std::string terminal_text;
  // May stand without a value, so count() rather than the text tells whether it was given.
  app.add_option("--terminal", terminal_text)->expected(0, 1);
  app.add_option("--frames", frames_text);
  app.add_option("--ticks", ticks_text);
  app.add_option("--fps", fps_text);
  app.add_option("--scale", scale_text);
  app.add_flag("--any-scale", o.any_scale);
  app.add_flag("--aspect", o.aspect);
  app.add_flag("--scanlines", o.scanlines);
  app.add_flag("--fullscreen", o.fullscreen);
  std::vector<std::string> screenshot_texts;
  std::vector<std::string> at_texts;
  // CLI11 refuses a repeated single-valued option by default; TakeAll keeps every value in order,
  // which the pairing in frame_shots() needs. --at below has the same policy for the same reason.
  app.add_option("--screenshot", screenshot_texts)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--at", at_texts)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--record", o.record);
  app.add_flag("--every-frame", o.every_frame);
  std::string record_format_text;
  std::string video_scale_text;
  app.add_option("--record-format", record_format_text);
  app.add_option("--video-scale", video_scale_text);
  app.add_option("--dump", o.dump);
  app.add_flag("--stats", o.stats);
  // Programs without a fast path do not have these two options at all, so giving one is reported
  // as an unknown option.
  if (identity.fast_path) {
    app.add_flag("--plain", o.plain);
    app.add_option("--threads", threads_text);
  }
  app.add_flag("--self-check", o.self_check);
  app.add_option("--expect", o.expect);
  app.add_option("--stages", o.stages);
  app.add_option("--record-input", o.record_input);
  app.add_option("--replay", o.replay);
  std::string start_frame_text;
  app.add_option("--start-frame", start_frame_text);
  app.add_flag("--paused", o.paused);
  app.add_option("--capture-dir", o.capture_dir);
  app.add_flag("--from-desktop", o.from_desktop);
  app.add_flag("--no-config", o.no_config);

  try {
    // CallForVersion derives from ParseError, so its handler has to come first or --version would
    // be reported as a usage error. app.exit() prints the version and returns the status for it.
    app.parse(argc, argv);
  } catch (const CLI::CallForVersion& e) {
    parsed.exit_status = app.exit(e);
    return parsed;
  } catch (const CLI::ParseError& e) {
    usage_error(o.name, parse_error_text(e, app));
    parsed.exit_status = exit_usage;
    return parsed;
  }

  if (want_help) {
    std::fputs(help_text(identity).c_str(), stdout);
    parsed.exit_status = exit_ok;
    return parsed;
  }

  // Sets only the status and hands back a copy of `parsed`; the fault must have been reported
  // before this is called.
  const auto bad = [&parsed] {
    parsed.exit_status = exit_usage;
    return parsed;
  };
  if (app.count("--terminal") > 0) {
    if (!terminal_modes(terminal_text, o)) {
      usage_error(o.name, "--terminal takes nothing or =exact, =half, =256 (half,256 both), not '" +
                              terminal_text + "'");
      return bad();
    }
    if (o.headless) {
      usage_error(o.name, "--terminal and --headless: choose one");
      return bad();
    }
    o.terminal = true;
  }
  if (app.count("--frames") > 0 &&
      !check_number(o.name, "--frames", frames_text, 1, max_u32, o.frames)) {
    return bad();
  }
  if (app.count("--ticks") > 0 &&
      !check_number(o.name, "--ticks", ticks_text, 0, max_u32, o.ticks)) {
    return bad();
  }
  if (app.count("--fps") > 0) {
    o.fps_given = true;
    // "max" sets fps_given and leaves o.fps untouched, while no --fps at all stores default_fps.
    // The flag lets later code tell a chosen 70 from the default.
    if (fps_text != "max" &&
        !check_number(o.name, "--fps", fps_text, 1, max_fps, o.fps, " or max")) {
      return bad();
    }
  } else {
    o.fps = default_fps;
  }
  // "fit" is the same as leaving the option out: o.scale keeps its initial value.
  if (app.count("--scale") > 0 && scale_text != "fit") {
    std::optional<std::uint32_t> scale;
    if (!check_number(o.name, "--scale", scale_text, 1, max_scale, scale, " or fit")) {
      return bad();
    }
    o.scale = *scale;
  }
  // The test of fast_path must come first: without a fast path --threads is not registered, and
  // CLI11's count() throws for a name it does not know.
  if (identity.fast_path && app.count("--threads") > 0 &&
      !check_number(o.name, "--threads", threads_text, 1, max_threads, o.threads)) {
    return bad();
  }
  if (app.count("--record-format") > 0) {
    const std::optional<RecordingFormat> format = format_named(record_format_text);
    if (!format) {
      usage_error(o.name, "--record-format takes gif, mp4, webm, mkv or apng, not '" +
                              record_format_text + "'");
      return bad();
    }
    o.record_format = *format;
  }
  if (app.count("--video-scale") > 0) {
    std::optional<std::uint32_t> scale;
    if (!check_number(o.name, "--video-scale", video_scale_text, 1, max_video_scale, scale)) {
      return bad();
    }
    o.video_scale = *scale;
  }
  if (app.count("--start-frame") > 0 &&
      !check_number(o.name, "--start-frame", start_frame_text, 1, max_u32, o.start_frame)) {
    return bad();
  }
  if (app.count("--replay") > 0 && o.replay.empty()) {
    usage_error(o.name, "--replay takes a file name, not ''");
    return bad();
  }
  // Comes before check_outputs(), which compares the paths that this fills in.
  if (!frame_shots(app, screenshot_texts, at_texts, o)) {
    return bad();
  }
  if (!check_outputs(app, o)) {
    return bad();
  }
  if (!check_checks(app, o)) {
    return bad();
  }
  // Must follow check_checks(), which has refused --terminal for these runs, and precede
  // warnings_for(), which asks whether the run is headless. A given --expect is known to be a
  // valid sum by now, so text that is not empty means it was asked for.
  o.headless = o.headless || o.self_check || !o.expect.empty();
  if (app.count("--capture-dir") > 0 && o.capture_dir.empty()) {
    usage_error(o.name, "--capture-dir takes a folder name, not ''");
    return bad();
  }
  if (app.count("--stages") > 0 && o.stages.empty()) {
    usage_error(o.name, "--stages takes a folder name, not ''");
    return bad();
  }
  // Reached only by a command line that passed every check. The warnings are returned, not
  // printed, so the caller decides how to show them.
  parsed.warnings = warnings_for(o, app);
  return parsed;
}

Parsed parse_command_line_quietly(int argc, const char* const* argv, const Identity& identity,
                                  std::string& fault) {
  // The pointer is one for the whole process, so two parses must not run at the same time. It is
  // cleared afterwards because `fault` belongs to the caller. Without a fault the string is left
  // as it was, and --help and --version still print.
  kept_fault = &fault;
  Parsed parsed = parse_command_line(argc, argv, identity);
  kept_fault = nullptr;
  return parsed;
}

std::string help_text(const Identity& identity) {
  // For a program named "demo" the keys read demo-NNNN.png and demo.conf; for mode13 the same
  // replacements change nothing. Each piece of help ends in a newline, so they can be joined as
  // they are.
  const bool own = identity.name == "mode13";
  const std::string_view subject = own ? "the demonstration" : "the program";
  const std::string keys = replaced(replaced(replaced(help_rest, "the demonstration", subject),
                                             "mode13-NNNN", identity.name + "-NNNN"),
                                    "mode13.conf", identity.name + ".conf");
  return identity.summary + "\n\nUsage: " + identity.name + " [options]\n\n" +
         replaced(help_options, "the demonstration", subject) +
         (identity.fast_path ? help_fast_path : "") +
         (own ? help_self_check : help_program_self_check) + keys +
         (own ? help_exit : help_program_exit) + help_more;
}

}  // namespace host

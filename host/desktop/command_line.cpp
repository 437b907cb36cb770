/*
 * Turns a command line into checked options, or into an exit status when help, the version or a
 * mistake ends the run early. An Identity comes first, since its name, version and summary feed
 * the parser and its messages. CLI11 then fills the flags and file names directly, while numbers
 * arrive as text and are checked afterwards against their ranges. The output files are compared
 * last. The first mistake found is reported in one message and stops the checking.
 */
#include "host/desktop/command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "host/desktop/messages.h"
#include "host/desktop/output_path.h"

namespace host {

namespace {

constexpr std::uint64_t max_u32 = std::numeric_limits<std::uint32_t>::max();
// The help texts below spell out this limit and those for frames, ticks and threads by hand, so a
// change here needs the same change there.
constexpr std::uint32_t max_fps = 10000;
constexpr std::uint32_t max_scale = 64;
constexpr std::uint32_t max_threads = 64;

// A whole decimal number within [low, high], or nothing.
std::optional<std::uint32_t> whole_number(const std::string& text, std::uint64_t low,
                                          std::uint64_t high) {
  std::uint64_t value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  // Parsing in 64 bits lets 4294967296 be read whole and then refused by the range, not wrapped to
  // 0. A sign or leading space fails at once, and "12x" stops before `last`, so both are refused.
  const auto [end, error] = std::from_chars(first, last, value);
  if (text.empty() || error != std::errc{} || end != last || value < low || value > high) {
    return std::nullopt;
  }
  // Nothing is lost in the narrowing as long as `high` fits 32 bits, which holds for the limits
  // passed in this file.
  return static_cast<std::uint32_t>(value);
}

// Only reports the mistake; the caller still has to return its failure.
void usage_error(const std::string& program, const std::string& message) {
  say(program, message + " (see " + program + " --help)");
}

// On failure `out` is left empty and the message is already given. `also` follows the upper bound,
// so "--fps 0" reads "from 1 to 10000 or max, not '0'".
bool check_number(const std::string& program, const std::string& name, const std::string& text,
                  std::uint64_t low, std::uint64_t high, std::optional<std::uint32_t>& out,
                  const char* also = "") {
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
  const struct {
    const char* option;
    const std::string& path;
  } outputs[] = {{"--screenshot", o.screenshot}, {"--record", o.record}, {"--dump", o.dump}};
  std::vector<std::pair<const char*, OutputTarget>> given;
  for (const auto& output : outputs) {
    // Counting the option, not testing the path, tells an output left out from one given as '',
    // which is an error.
    if (app.count(output.option) == 0) {
      continue;
    }
    if (output.path.empty()) {
      usage_error(o.name, std::string(output.option) + " takes a file name, not ''");
      return false;
    }
    OutputTarget target = resolve_output(output.path);
    for (const auto& [option, earlier] : given) {
      if (same_output(earlier, target)) {
        usage_error(o.name, std::string(option) + " and " + output.option +
                                " name the same file, '" + output.path + "'");
        return false;
      }
    }
    // The target is moved away only after it has been compared with the earlier ones.
    given.emplace_back(output.option, std::move(target));
  }
  return true;
}

}  // namespace

Identity mode13_identity() {
  return program_identity(
      "mode13", "", "a classic 320 x 200, 256-colour PC demonstration, on a virtual PC", nullptr);
}

// The name falls back from the one given to the file name in `argv0`, then to "program". For an
// empty name, version "1.2" and `argv0` "/bin/demo", the version text starts "demo 1.2 (mode13 ".
// A name that comes out as "mode13" ignores `version`.
Identity program_identity(const std::string& name, const std::string& version,
                          const std::string& summary, const char* argv0) {
  Identity identity;
  identity.name = name;
  if (identity.name.empty() && argv0 != nullptr) {
    identity.name = std::filesystem::path(argv0).filename().string();
  }
  if (identity.name.empty()) {
    identity.name = "program";
  }
  if (identity.name == "mode13") {
    identity.version = std::string("mode13 ") + MODE13_VERSION;  // the runner is its own
  } else {
    identity.version =
        identity.name + (version.empty() ? "" : " " + version) + " (mode13 " + MODE13_VERSION + ")";
  }
  identity.summary = summary.empty()
                         ? identity.name + ": a 320 x 200, 256-colour program, on a virtual PC"
                         : identity.name + ": " + summary;
  return identity;
}

Parsed parse_command_line(int argc, const char* const* argv, const Identity& identity) {
  Parsed parsed;
  // The options registered below write through this reference while `app.parse` runs, so `parsed`
  // has to outlive the parse.
  Options& o = parsed.options;
  o.name = identity.name;
  CLI::App app{identity.summary, identity.name};
  app.set_version_flag("--version", identity.version);
  std::string frames_text;
  std::string ticks_text;
  // Kept as text because "max" is also a valid value.
  std::string fps_text;
  std::string scale_text;
  std::string threads_text;
  app.add_flag("--headless", o.headless, "no window: run, then write the requested files");
  app.add_option("--frames", frames_text,
                 "exactly N frames: the keyboard reports Escape from the Nth poll on "
                 "(1..4294967295; headless default 70, window default until Escape)")
      ->type_name("N");
  app.add_option("--ticks", ticks_text,
                 "BIOS tick count at boot, so a run can be repeated (0..4294967295; "
                 "default: the ticks since midnight)")
      ->type_name("T");
  app.add_option("--fps", fps_text,
                 "emulated machine speed in frames a second, 1..10000 or max (default 70 in "
                 "the window; headless runs go at max)")
      ->type_name("N|max");
  app.add_option("--scale", scale_text, "window scale factor (default: the largest that fits)")
      ->type_name("N");
  app.add_flag("--aspect", o.aspect, "show the picture in 4:3, as a CRT showed mode 0x13");
  app.add_flag("--fullscreen", o.fullscreen, "start in fullscreen");
  app.add_option("--screenshot", o.screenshot, "the final screen as an indexed 8-bit PNG")
      ->type_name("FILE.png");
  app.add_option("--record", o.record, "every frame as an animated GIF")->type_name("FILE.gif");
  app.add_option("--dump", o.dump, "the final video memory and DAC as raw bytes")
      ->type_name("FILE");
  app.add_flag("--stats", o.stats, "on stderr at exit: set-up time, frames drawn, frames a second");
  app.add_flag("--plain", o.plain,
               "the literal procedures alone, without the fast path (the same pictures, slower)");
  app.add_option("--threads", threads_text,
                 "headless: threads the fast path draws with, 1..64 (default: one a core, up "
                 "to 4; the same pictures whatever the number)")
      ->type_name("N");

  // Help and version requests reach here as exceptions derived from ParseError, so their handlers
  // must come first or they would be reported as usage errors.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    parsed.exit_status = app.exit(e);
    return parsed;
  } catch (const CLI::CallForVersion& e) {
    parsed.exit_status = app.exit(e);
    return parsed;
  } catch (const CLI::ParseError& e) {
    usage_error(o.name, e.what());
    parsed.exit_status = exit_usage;
    return parsed;
  }

  // Marks the result as a usage error and returns a copy of it.
  const auto bad = [&parsed] {
    parsed.exit_status = exit_usage;
    return parsed;
  };
  if (!frames_text.empty() &&
      !check_number(o.name, "--frames", frames_text, 1, max_u32, o.frames)) {
    return bad();
  }
  // An empty value skips the check above, so it is refused here.
  if (app.count("--frames") > 0 && frames_text.empty()) {
    usage_error(o.name, "--frames takes a whole number from 1 to 4294967295, not ''");
    return bad();
  }
  if (app.count("--ticks") > 0 &&
      !check_number(o.name, "--ticks", ticks_text, 0, max_u32, o.ticks)) {
    return bad();
  }
  if (app.count("--fps") > 0) {
    o.fps_given = true;
    // For "max" nothing is written to `o.fps`; `fps_given` records that a speed was asked for.
    // Without the option `fps_given` is not touched and the default speed is filled in.
    if (fps_text != "max" &&
        !check_number(o.name, "--fps", fps_text, 1, max_fps, o.fps, " or max")) {
      return bad();
    }
  } else {
    o.fps = default_fps;
  }
  if (app.count("--scale") > 0) {
    // Checked in a local first, so `o.scale` changes only once the value has passed.
    std::optional<std::uint32_t> scale;
    if (!check_number(o.name, "--scale", scale_text, 1, max_scale, scale)) {
      return bad();
    }
    o.scale = *scale;
  }
  if (app.count("--threads") > 0 &&
      !check_number(o.name, "--threads", threads_text, 1, max_threads, o.threads)) {
    return bad();
  }
  // Needs the finished parse, as it asks `app` which outputs were given.
  if (!check_outputs(app, o)) {
    return bad();
  }
  return parsed;
}

}  // namespace host

/*
 * Lays the settings file under the command line and writes window changes back to it. The real
 * arguments are parsed first; then each entry of the file is rewritten as a one-option command
 * line and put through the same parser, and its one field is copied over unless the arguments name
 * that option. The path stored in the options on success is what later lets the window's look be
 * saved, so parsing has to come before remembering. The folder for captures is worked out
 * separately, from the finished options and the environment.
 */
#include "host/desktop/command_line/config_options.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/desktop/command_line/config_file.h"
#include "host/desktop/process/messages.h"

namespace host {

namespace {

// A flag's value is reduced to "true" or "false" before the parser sees it; a value goes to the
// parser as written.
enum class Kind : std::uint8_t { flag, value };

// One setting the file may hold. `name` is the long option without its dashes, since check_entry
// builds the option from it.
struct Key {
  std::string_view name;
  Kind kind;
  bool fast_path_only;
  // Copies just this key's field. `from` comes from parsing a single option, so its other fields
  // hold defaults that would wipe out the real ones if the whole struct were assigned.
  void (*take)(Options& to, const Options& from);
};

// A new key needs its row here, with a `take` that copies the field the parser fills for it. The
// fps row leaves fps_given alone, so that still tells whether the command line itself gave a rate.
constexpr std::array keys = {
    Key{"fps", Kind::value, false, [](Options& to, const Options& from) { to.fps = from.fps; }},
    Key{"scale", Kind::value, false,
        [](Options& to, const Options& from) { to.scale = from.scale; }},
    Key{"any-scale", Kind::flag, false,
        [](Options& to, const Options& from) { to.any_scale = from.any_scale; }},
    Key{"aspect", Kind::flag, false,
        [](Options& to, const Options& from) { to.aspect = from.aspect; }},
    Key{"scanlines", Kind::flag, false,
        [](Options& to, const Options& from) { to.scanlines = from.scanlines; }},
    Key{"fullscreen", Kind::flag, false,
        [](Options& to, const Options& from) { to.fullscreen = from.fullscreen; }},
    Key{"every-frame", Kind::flag, false,
        [](Options& to, const Options& from) { to.every_frame = from.every_frame; }},
    Key{"record-format", Kind::value, false,
        [](Options& to, const Options& from) { to.record_format = from.record_format; }},
    Key{"video-scale", Kind::value, false,
        [](Options& to, const Options& from) { to.video_scale = from.video_scale; }},
    Key{"stats", Kind::flag, false,
        [](Options& to, const Options& from) { to.stats = from.stats; }},
    Key{"capture-dir", Kind::value, false,
        [](Options& to, const Options& from) { to.capture_dir = from.capture_dir; }},
    Key{"plain", Kind::flag, true, [](Options& to, const Options& from) { to.plain = from.plain; }},
    Key{"threads", Kind::value, true,
        [](Options& to, const Options& from) { to.threads = from.threads; }},
};

// Options that choose what a run is, or act at once: each run's own.
constexpr std::array<std::string_view, 20> command_line_only = {
    "headless",     "terminal", "frames",       "ticks",       "screenshot",
    "at",           "record",   "dump",         "stages",      "self-check",
    "expect",       "replay",   "record-input", "start-frame", "paused",
    "from-desktop", "help",     "version",      "no-config",   "h"};

// The pointer is into the constant table and stays valid. A key for the faster path is treated as
// not found in a program without one.
const Key* find_key(const std::string& name, bool fast_path) {
  const auto* key = std::ranges::find_if(
      keys, [&](const Key& k) { return k.name == name && (fast_path || !k.fast_path_only); });
  return key != keys.end() ? key : nullptr;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// "~" and "~/..." as the home folder, as a shell would have made them on
// the command line.
std::string home_expanded(const std::string& path) {
  const std::string home = environment("HOME");
  // Only the user's own "~" is handled: with HOME at /home/ann, "~/shots" becomes
  // "/home/ann/shots", while "~bob/shots" stays as it is, as does everything when HOME is unset.
  if (!home.empty() && (path == "~" || path.starts_with("~/"))) {
    return home + path.substr(1);
  }
  return path;
}

// A flag's value as the command line's parser takes it, or nothing.
std::optional<std::string_view> flag_value(std::string_view value) {
  // The match is exact, so "True" is refused. The views returned are of literals and outlive
  // `value`.
  for (const std::string_view yes : {"true", "yes", "on", "1"}) {
    if (value == yes) {
      return "true";
    }
  }
  for (const std::string_view no : {"false", "no", "off", "0"}) {
    if (value == no) {
      return "false";
    }
  }
  return std::nullopt;
}

bool given_on_command_line(int argc, const char* const* argv, std::string_view key) {
  const std::string option = "--" + std::string(key);
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // The '=' must follow the name directly, so a longer option that merely begins with it does
    // not count. The index is in range: an argument that starts with `option` but is not equal to
    // it has at least one character more.
    if (arg == option || (arg.starts_with(option) && arg[option.size()] == '=')) {
      return true;
    }
  }
  return false;
}

// The options one entry gives, checked as the command line checks them;
// the fault, in the file's words, when they are not good.
std::optional<std::string> check_entry(const ConfigEntry& entry, const Key& key,
                                       const Identity& identity, Options& taken) {
  std::string value = entry.value;
  if (key.kind == Kind::flag) {
    const std::optional<std::string_view> flag = flag_value(value);
    if (!flag) {
      return entry.key + " takes true or false (yes or no, on or off, 1 or 0), not '" + value + "'";
    }
    // The entry "aspect = yes" thus reaches the parser as "--aspect=true".
    value = *flag;
  }
  const std::string option = "--" + entry.key;
  const std::string arg = option + "=" + value;
  // The array borrows its characters from `identity` and `arg`, which both outlive the call below.
  // The first element stands in the program name's place.
  const std::array<const char*, 2> argv = {identity.name.c_str(), arg.c_str()};
  std::string fault;
  const Parsed parsed =
      parse_command_line_quietly(static_cast<int>(argv.size()), argv.data(), identity, fault);
  // A status here means the parser refused the value; `taken` is then left untouched.
  if (parsed.exit_status) {
    // "--scale takes ..." as "scale takes ...": the file names it so.
    return fault.starts_with(option) ? fault.substr(2) : fault;
  }
  taken = parsed.options;
  return std::nullopt;
}

// The first fault of the file's entries, or nothing; the options they give
// go into `options` where the command line gives none.
std::optional<ConfigFault> apply_entries(const std::vector<ConfigEntry>& entries, int argc,
                                         const char* const* argv, const Identity& identity,
                                         Options& options) {
  // The line each key was first seen on, for the message about a repeat.
  std::map<std::string, int> seen;
  for (const ConfigEntry& entry : entries) {
    const Key* key = find_key(entry.key, identity.fast_path);
    if (key == nullptr) {
      // This list changes only the wording of the fault: a key in neither table is refused as
      // well, but as unknown.
      if (std::ranges::find(command_line_only, entry.key) != command_line_only.end()) {
        return ConfigFault{entry.line, "'" + entry.key + "' is for the command line only"};
      }
      return ConfigFault{entry.line, "unknown key '" + entry.key + "'" +
                                         (entry.key.starts_with("--")
                                              ? std::string(" (keys are written without --)")
                                              : std::string())};
    }
    // emplace leaves an existing element alone, so on a repeat `first` still holds the earlier
    // line.
    if (const auto [first, added] = seen.emplace(entry.key, entry.line); !added) {
      return ConfigFault{entry.line, "'" + entry.key + "' given again (first on line " +
                                         std::to_string(first->second) + ")"};
    }
    // Fresh for every entry, and checked before the command line is consulted: a bad value is a
    // fault even when an argument overrides that key.
    Options taken;
    if (std::optional<std::string> fault = check_entry(entry, *key, identity, taken)) {
      return ConfigFault{entry.line, std::move(*fault)};
    }
    // On the command line the shell has already expanded "~"; a value from the file has not been
    // through one.
    if (key->name == "capture-dir") {
      taken.capture_dir = home_expanded(taken.capture_dir);
    }
    // Entries before a faulty one have already changed `options` by the time a fault is returned;
    // the caller then ends the program with a status.
    if (!given_on_command_line(argc, argv, key->name)) {
      key->take(options, taken);
    }
  }
  return std::nullopt;
}

}  // namespace

bool config_key(const std::string& key, bool fast_path) {
  return find_key(key, fast_path) != nullptr;
}

Parsed parse_with_config(int argc, const char* const* argv, const Identity& identity) {
  Parsed parsed = parse_command_line(argc, argv, identity);
  // no_config can be tested this early because the file may not set it itself.
  if (parsed.exit_status || parsed.options.no_config) {
    return parsed;
  }
  const std::string path = config_path(identity.name);
  if (path.empty()) {
    return parsed;
  }
  // Says the line, then returns a copy of `parsed` with the usage status set, so that the caller
  // stops before the run.
  const auto fail = [&](const std::string& line) {
    say(identity.name, line);
    parsed.exit_status = exit_usage;
    return parsed;
  };
  Result<std::string> text = read_config_file(path);
  if (!text) {
    return fail(text.error());
  }
  // A missing file arrives here as empty text, giving no entries and no faults.
  const ConfigText config = parse_config_text(*text);
  const std::string shown = shown_path(path);
  if (!config.faults.empty()) {
    return fail(shown + ":" + std::to_string(config.faults.front().line) + ": " +
                config.faults.front().fault);
  }
  if (const std::optional<ConfigFault> fault =
          apply_entries(config.entries, argc, argv, identity, parsed.options)) {
    return fail(shown + ":" + std::to_string(fault->line) + ": " + fault->fault);
  }
  // Set even when the file does not exist yet, so that remember_window_look can create it. The
  // early returns above leave it empty, which turns remembering off.
  parsed.options.config = path;
  return parsed;
}

void remember_window_look(const Options& options, const WindowLooks& looks) {
  if (options.config.empty() || !looks.shown) {
    return;
  }
  // The end is compared with the opening, not with the file: a run started with --scale=3 and
  // closed at 3 saves nothing, while one changed to 4 in the window saves "scale = 4".
  std::map<std::string, std::string> changed;
  // A scale of 0 is not a size to save, so it is passed over.
  if (looks.last.scale != looks.first.scale && looks.last.scale > 0) {
    changed["scale"] = std::to_string(looks.last.scale);
  }
  if (looks.last.aspect != looks.first.aspect) {
    changed["aspect"] = looks.last.aspect ? "true" : "false";
  }
  if (looks.last.scanlines != looks.first.scanlines) {
    changed["scanlines"] = looks.last.scanlines ? "true" : "false";
  }
  // Leaves the file alone, and does not create one, when nothing changed.
  if (changed.empty()) {
    return;
  }
  if (const Status written = write_settings(options.config, changed); !written) {
    say(options.name, written.error());
  }
}

std::string pictures_folder_in(const std::string& text, const std::string& home) {
  std::string found;
  std::size_t start = 0;
  constexpr std::string_view name = "XDG_PICTURES_DIR=\"";
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = std::string_view(text).substr(start, end - start);
    start = end + 1;
    // On a line of blanks alone find_first_not_of gives npos; min turns that into the line's size,
    // since removing more than the view holds is undefined.
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    if (!line.starts_with(name)) {
      continue;
    }
    line.remove_prefix(name.size());
    std::string value;
    bool closed = false;
    // Reads up to the closing quote. A backslash is dropped and the character after it taken as it
    // is, so \" does not end the value; one at the very end of the line is kept.
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') {
        closed = true;
        break;
      }
      if (line[i] == '\\' && i + 1 < line.size()) {
        ++i;
      }
      value += line[i];
    }
    // "$HOME/..." or an absolute path; anything else is not a folder the
    // file may name.
    if (!closed) {
      continue;
    }
    // "$HOME" is five characters, so "$HOME/Pictures" with a home of /home/ann gives
    // "/home/ann/Pictures". The '/' test keeps "$HOMES/x" out. Each good line replaces `found`, so
    // the last one counts.
    if (value == "$HOME" || value.starts_with("$HOME/")) {
      found = home + value.substr(5);
    } else if (value.starts_with('/')) {
      found = value;
    }
  }
  return found;
}

Result<std::string> capture_folder(const Options& options) {
  std::string folder = options.capture_dir;
  if (folder.empty() && options.from_desktop) {
    const std::string home = environment("HOME");
    // Asked only for the folder it lies in: the file name is cut off and "user-dirs.dirs" put in
    // its place, so the XDG_CONFIG_HOME and HOME rules stay in config_path.
    const std::string beside = config_path("user-dirs");
    if (!beside.empty()) {
      const std::string dirs_path =
          (std::filesystem::path(beside).parent_path() / "user-dirs.dirs").string();
      Result<std::string> dirs = read_config_file(dirs_path);
      // A file that can't be read counts as one that names no folder, so the home folder below is
      // used and no failure is reported.
      folder = dirs ? pictures_folder_in(*dirs, home) : std::string();
    }
    if (folder.empty()) {
      folder = home;  // as xdg-user-dir answers when the file says nothing
    }
  }
  // Reached when no folder was set, or when the desktop case found no home either; the empty
  // string means the current folder.
  if (folder.empty()) {
    return std::string();
  }
  std::error_code error;
  // With an error code it does not throw. It follows links, so a link to a folder passes as a
  // folder.
  const std::filesystem::file_status status = std::filesystem::status(folder, error);
  if (std::filesystem::is_directory(status)) {
    return folder;
  }
  if (std::filesystem::exists(status)) {
    return Failure{"the capture folder " + folder + " is a file, not a folder"};
  }
  // Makes missing parents too. If the status above could not be read, this call is the one that
  // reports why, as it sets `error` afresh.
  std::filesystem::create_directories(folder, error);
  if (error) {
    return Failure{"cannot make the capture folder " + folder + ": " + error.message()};
  }
  return folder;
}

}  // namespace host

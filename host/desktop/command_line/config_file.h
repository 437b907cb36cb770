// The settings file: the long options as "key = value" lines, in the XDG
// config folder ($XDG_CONFIG_HOME/NAME.conf, by default
// ~/.config/NAME.conf, NAME the program's name).
//
//   # mode13's settings
//   scale = 3
//   aspect = true
//
// A line is blank, a comment (its first non-blank character '#'), or a key,
// '=' and a value, blanks around either trimmed. This file reads and writes
// the lines; which keys there are and what their values may be is the
// command line's (config_options.h).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/result.h"

namespace host {

struct ConfigEntry {
  int line = 0;  // from 1
  std::string key;
  std::string value;
};

// A fault of a file, at a line (0: the file as a whole).
struct ConfigFault {
  int line = 0;
  std::string fault;
};

// The longest line a settings file may have, and the largest file.
inline constexpr std::size_t config_line_limit = 4096;
inline constexpr std::size_t config_size_limit = 1 << 20;

// The settings file of program `name` under the environment's
// XDG_CONFIG_HOME (used only when absolute, as XDG says) or HOME; empty
// when neither is set.
[[nodiscard]] std::string config_path(std::string_view name);

// `path` as messages show it: the home folder as "~".
[[nodiscard]] std::string shown_path(const std::string& path);

// The entries of a file's text, or its first fault: a line that is too
// long, not UTF-8 text, holds a control character or no '=', has no key.
// Keys are not checked here, nor repeats.
struct ConfigText {
  std::vector<ConfigEntry> entries;
  std::vector<ConfigFault> faults;  // at most one
};
[[nodiscard]] ConfigText parse_config_text(std::string_view text);

// The file's text; empty when there is no file. A file that cannot be read
// or is too large is a failure.
[[nodiscard]] Result<std::string> read_config_file(const std::string& path);

// `text` with each of `settings` set: the line of its key given the new
// value ("key = value"), or a line added at the end; every other line, the
// comments and blank lines as they were.
[[nodiscard]] std::string with_settings(std::string_view text,
                                        const std::map<std::string, std::string>& settings);

// Sets `settings` in the file at `path` (made, with its folder, if missing)
// through a temporary renamed over it, as every output file is written.
[[nodiscard]] Status write_settings(const std::string& path,
                                    const std::map<std::string, std::string>& settings);

}  // namespace host

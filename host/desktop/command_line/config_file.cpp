/*
 * Turns settings text into key and value pairs, and puts changed values back without disturbing
 * the other lines. Reading goes from the environment to a path, from the path to text, and from
 * the text to entries or a fault; a missing file passes through as empty text. Writing reads the
 * file again, edits that text line by line and commits the whole result, so a file that can't be
 * read is reported, not replaced.
 */
#include "host/desktop/command_line/config_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "host/desktop/files/output_file.h"

namespace host {

namespace {

constexpr std::string_view blanks = " \t";

// The result is a view into `text` and lives no longer than its characters. '\r' is not a blank
// here, so callers deal with it themselves.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(blanks);
  // With `first` at npos, the substr below would throw on a line of blanks alone.
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The length of the UTF-8 sequence at the start of `text`, 0 when it is not
// one (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t utf8_length(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // `text` must hold at least one byte; text_fault sees to that by calling only while `at` is
  // inside the line.
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    return 1;
  }
  std::size_t length = 0;
  // The second byte's range is narrower after some leads: E0 80 80 fails because 0x80 is below
  // 0xA0 (overlong), ED A0 80 because 0xA0 is above 0x9F (a surrogate).
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  // The size is compared first, so a sequence cut off by the end of the line is refused before
  // byte(1) is read.
  if (text.size() < length || byte(1) < low || byte(1) > high) {
    return 0;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) {
      return 0;
    }
  }
  return length;
}

// What is wrong with a line's characters, or nothing.
std::string text_fault(std::string_view line) {
  for (std::size_t at = 0; at < line.size();) {
    const auto c = static_cast<unsigned char>(line[at]);
    if (c == 0) {
      return "not a text file (a NUL byte)";
    }
    // A '\r' inside a line is a fault too: parse_config_text has removed only the one at its end.
    if ((c < 0x20 && c != '\t') || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", c);
      return std::string("a control character (") + hex + ")";
    }
    const std::size_t length = utf8_length(line.substr(at));
    if (length == 0) {
      return "not UTF-8 text";
    }
    at += length;
  }
  return {};
}

}  // namespace

std::string config_path(std::string_view name) {
  const std::string xdg = environment("XDG_CONFIG_HOME");
  std::filesystem::path folder;
  if (!xdg.empty() && xdg.front() == '/') {
    folder = xdg;
  } else if (const std::string home = environment("HOME"); !home.empty()) {
    folder = std::filesystem::path(home) / ".config";
  } else {
    return {};
  }
  // The ending is appended, not swapped for an extension the name may have: "paint.v2" gives
  // "paint.v2.conf".
  return (folder / (std::string(name) + ".conf")).string();
}

std::string shown_path(const std::string& path) {
  std::string home = environment("HOME");
  // "/home/ann/" must match as "/home/ann" does. A home of "/" keeps its one character, and the
  // test below then leaves every path as it is.
  while (home.size() > 1 && home.back() == '/') {
    home.pop_back();
  }
  // The '/' after the prefix keeps "/home/anna/x" from being shown as "~a/x" when the home is
  // "/home/ann".
  if (home.size() > 1 && path.size() > home.size() && path.compare(0, home.size(), home) == 0 &&
      path[home.size()] == '/') {
    std::string shown(1, '~');
    shown.append(path, home.size());
    return shown;
  }
  return path;
}

ConfigText parse_config_text(std::string_view text) {
  ConfigText parsed;
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    ++number;
    // A last line without '\n' ends at the text's size; `start` then passes the size and the loop
    // stops.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);  // written on another system
    }
    // Returns a copy of `parsed` that still holds the entries before the bad line, so a caller
    // must look at `faults` before using them.
    const auto fault = [&](std::string what) {
      parsed.faults.push_back({number, std::move(what)});
      return parsed;
    };
    if (line.size() > config_line_limit) {
      return fault("a line longer than " + std::to_string(config_line_limit) + " bytes");
    }
    if (std::string what = text_fault(line); !what.empty()) {
      return fault(std::move(what));
    }
    const std::string_view content = trimmed(line);
    if (content.empty() || content.front() == '#') {
      continue;
    }
    // The first '=' divides the line, so a value may hold more of them: "a = b = c" gives the key
    // "a" and the value "b = c". A '#' after the value is part of it, and the value may be empty.
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
      return fault("no '=' (a setting is key = value)");
    }
    const std::string_view key = trimmed(content.substr(0, equals));
    if (key.empty()) {
      return fault("no key before '='");
    }
    parsed.entries.push_back(
        {number, std::string(key), std::string(trimmed(content.substr(equals + 1)))});
  }
  return parsed;
}

Result<std::string> read_config_file(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    // Kept at once, since later calls may change errno.
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      return std::string();
    }
    // A folder on the way that this user may not search (a HOME of another
    // user's, say) hides whether there is a file at all: no settings, as
    // with none. A file that is there but unreadable is the user's to mend.
    std::error_code unseen;
    // exists() returns false with `unseen` set when it could not find out; a file it can see gives
    // true and goes on to the failure below.
    if (error == EACCES && !std::filesystem::exists(path, unseen) && unseen) {
      return std::string();
    }
    return Failure{"cannot read " + shown_path(path) + ": " + std::strerror(error)};
  }
  std::string text;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, got);
    // Checked after each chunk, so `text` never outgrows the limit by more than one buffer.
    if (text.size() > config_size_limit) {
      std::fclose(file);
      return Failure{shown_path(path) + ": larger than " + std::to_string(config_size_limit >> 20) +
                     " MiB, not a settings file"};
    }
  }
  const bool failed = std::ferror(file) != 0;
  // Taken before fclose, which may set errno itself.
  const int error = errno;
  std::fclose(file);
  if (failed) {
    // A folder opens, then fails to read.
    return Failure{"cannot read " + shown_path(path) + ": " + std::strerror(error)};
  }
  return text;
}

std::string with_settings(std::string_view text,
                          const std::map<std::string, std::string>& settings) {
  std::string out;
  // Keys already written: the first line of a key gets the new value, later lines of the same key
  // stay as they are.
  std::set<std::string> done;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const std::string_view content = trimmed(line);
    const std::size_t equals = content.find('=');
    // Comments, blank lines and lines without '=' get an empty key, which matches no named
    // setting, so they are copied unchanged.
    const std::string key =
        content.empty() || content.front() == '#' || equals == std::string_view::npos
            ? std::string()
            : std::string(trimmed(content.substr(0, equals)));
    const auto setting = settings.find(key);
    if (setting != settings.end() && done.insert(key).second) {
      out.append(key).append(" = ").append(setting->second);
      // The '\r' was dropped with the old value; putting it back keeps the line's ending.
      if (!line.empty() && line.back() == '\r') {
        out += '\r';
      }
    } else {
      out += line;
    }
    if (end < text.size()) {
      out += '\n';
    }
  }
  // Ends an unfinished last line so that an added setting starts its own: "# x" with aspect set to
  // true gives "# x", then "aspect = true".
  if (!out.empty() && out.back() != '\n') {
    out += '\n';
  }
  for (const auto& [key, value] : settings) {
    if (!done.contains(key)) {
      out.append(key).append(" = ").append(value).append("\n");
    }
  }
  return out;
}

Status write_settings(const std::string& path, const std::map<std::string, std::string>& settings) {
  Result<std::string> text = read_config_file(path);
  if (!text) {
    return Failure{text.error()};
  }
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // The folder has to be there before the output file is opened in it.
  if (!folder.empty() && !std::filesystem::exists(folder, error)) {
    std::filesystem::create_directories(folder, error);
    if (error) {
      return Failure{"cannot make " + shown_path(folder.string()) + ": " + error.message()};
    }
  }
  const std::string written = with_settings(*text, settings);
  OutputFile file(path);
  if (!file.ok()) {
    return Failure{file.error()};
  }
  if (!file.write({reinterpret_cast<const std::uint8_t*>(written.data()), written.size()})) {
    return Failure{file.error()};
  }
  return file.commit();
}

}  // namespace host

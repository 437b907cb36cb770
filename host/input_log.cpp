/*
 * Turns an input log into text and back, and refuses text it cannot read in full.
 * parse_input_log() runs one Reader over the text line by line: the first line settles the format,
 * header lines fill in the log's fields, and lines that start with a digit add events. The parsing
 * steps hand back a fault text, empty when the line was taken; read() adds the line number and
 * stops at the first fault. format_input_log() writes the same grammar, so a change to one side
 * needs the same change in the other.
 */
#include "host/input_log.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace host {

namespace {

constexpr std::string_view magic = "mode13 input log ";
constexpr std::string_view end_line = "end";
// Key bytes of one moment share a line up to this many.
constexpr std::size_t key_bytes_a_line = 16;
// Highest frame rate the 'fps' line accepts; the lowest is 1, so a log that was read never holds a
// rate of zero.
constexpr std::uint32_t max_fps = 10000;
// The three button bits: the reader refuses a larger word, the writer masks the rest away.
constexpr std::uint16_t all_buttons = 0x07;

std::string moment_text(const pc::Moment& at) {
  return std::to_string(at.keyboard_polls) + " " + std::to_string(at.status_polls) + " " +
         std::to_string(at.key_waits);
}

// 'word', quoted as the messages quote what a log says.
std::string quoted(std::string_view word) {
  std::string text(1, '\'');
  text += word;
  text += '\'';
  return text;
}

std::string hex_byte(std::uint8_t byte) {
  constexpr std::string_view digits = "0123456789abcdef";
  // The high half picks the first digit: 0x1e gives digits[1] and digits[14], so '1e'. A small
  // byte keeps its leading zero, as the reader demands two digits.
  return {digits[byte >> 4], digits[byte & 0x0F]};
}

// The words of a line, split at spaces and tabs.
std::vector<std::string_view> words_of(std::string_view line) {
  // The words are views into `line`, so they last only as long as the text under it.
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) {
      break;
    }
    // The last word may have no blank after it: find_first_of then gives npos, and min() turns
    // that into the line's end.
    const std::size_t stop = std::min(line.find_first_of(" \t", start), line.size());
    words.push_back(line.substr(start, stop - start));
    at = stop;
  }
  return words;
}

// Reads a word as a number only if every character belongs to it: '12x' stops at the x and fails.
// A value outside Number's range fails too, as does a minus sign for an unsigned type, so callers
// choose those checks by the type of `out` they pass.
template <typename Number>
bool number(std::string_view word, Number& out, int base = 10) {
  if (word.empty() || word.front() == '+') {
    return false;
  }
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), out, base);
  return error == std::errc{} && end == word.data() + word.size();
}

// A name or version is said back in messages and written again as a line
// of its own: a carriage return or an escape in it would change either.
bool has_control(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // As a signed char, a byte of 0x80 or above would be negative and count as a control
    // character, and names in UTF-8 would be refused.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

// Holds the state of one pass: the line number, the header lines seen, the last moment and whether
// 'end' has come. Nothing resets it, so each text needs a Reader of its own.
class Reader {
 public:
  std::variant<InputLog, InputLogFault> read(std::string_view text) {
    if (text.empty()) {
      return InputLogFault{1, "empty: not an input log"};
    }
    std::size_t at = 0;
    while (at < text.size()) {
      ++line_;
      const std::size_t newline = std::min(text.find('\n', at), text.size());
      std::string_view line = text.substr(at, newline - at);
      // Without a newline this lands past the end of the text, which ends the loop after this
      // line.
      at = newline + 1;
      // A last line without its end of line is whole only if it is the
      // 'end' line (an editor may leave that out); anything else was cut.
      if (newline == text.size() && (ended_ || words_of(line) != std::vector{end_line})) {
        return fault("cut off: the last line has no end of line");
      }
      // Takes off the carriage return of a CR LF line end, which would otherwise stick to the last
      // word.
      if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
      }
      if (ended_) {
        if (!blank_or_comment(line)) {
          return fault("text after the 'end' line");
        }
        continue;
      }
      if (std::string fault_text = take(line); !fault_text.empty()) {
        return fault(fault_text);
      }
    }
    if (!ended_) {
      return InputLogFault{line_, "cut off: no 'end' line"};
    }
    return log_;
  }

 private:
  static bool blank_or_comment(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line[first] == '#';
  }

  [[nodiscard]] InputLogFault fault(std::string text) const { return {line_, std::move(text)}; }

  // One line; the fault, or empty.
  std::string take(std::string_view line) {
    // Tested before comments are passed over, so not even a comment may stand above the format
    // line.
    if (line_ == 1) {
      return first_line(line);
    }
    if (blank_or_comment(line)) {
      return {};
    }
    const std::vector<std::string_view> words = words_of(line);
    if (words.size() == 1 && words[0] == end_line) {
      ended_ = true;
      // A log without events never reaches the check made before an event, so a missing header
      // line is caught here.
      return missing_header();
    }
    // No header name starts with a digit, so the first character tells an event from a header
    // line.
    if (!words.empty() && !words[0].empty() && words[0].front() >= '0' && words[0].front() <= '9') {
      if (std::string missing = missing_header(); !missing.empty()) {
        return missing;
      }
      return event(words);
    }
    return header(line, words);
  }

  static std::string first_line(std::string_view line) {
    if (!line.starts_with(magic)) {
      return "not an input log (it starts 'mode13 input log " + std::to_string(input_log_version) +
             "')";
    }
    int version = 0;
    // What follows the magic must be the number alone: 'mode13 input log 1' leaves '1', while a
    // trailing space would make it no number.
    if (!number(line.substr(magic.size()), version)) {
      return "not an input log version: " + quoted(line.substr(magic.size()));
    }
    if (version != input_log_version) {
      return "input log version " + std::to_string(version) + "; this build reads version " +
             std::to_string(input_log_version);
    }
    return {};
  }

  // Indexes both field_names and seen_, so the names must stand in this same order.
  enum Field : std::uint8_t {
    program_field,
    version_field,
    ticks_field,
    fps_field,
    frames_field,
    field_count
  };
  static constexpr std::array<std::string_view, field_count> field_names = {
      "program", "version", "ticks", "fps", "frames"};

  std::string header(std::string_view line, const std::vector<std::string_view>& words) {
    if (!log_.events.empty()) {
      return "header line after the events";
    }
    std::size_t field = 0;
    while (field < field_count && field_names[field] != words[0]) {
      ++field;
    }
    if (field == field_count) {
      return "unknown line " + quoted(words[0]);
    }
    if (seen_[field]) {
      return quoted(words[0]) + " given twice";
    }
    seen_[field] = true;
    // The rest of the line after the name and one space, as written.
    const std::size_t start = line.find(words[0]) + words[0].size();
    // Cut from the line, not joined from the words, so inner spaces survive: 'version paint
    // (mode13 1.0.0)' gives 'paint (mode13 1.0.0)'. A second word means there is a blank after the
    // name, so start + 1 stays inside the line.
    const std::string_view rest = words.size() > 1 ? line.substr(start + 1) : std::string_view{};
    // Reads into 64 bits and checks the range before narrowing: 4294967296 is refused, where a
    // plain cast would make it 0.
    const auto whole = [&](std::uint32_t& out, std::uint64_t low, std::uint64_t high) {
      std::uint64_t value = 0;
      if (words.size() != 2 || !number(words[1], value) || value < low || value > high) {
        std::string text = quoted(words[0]);
        text += " takes a whole number from ";
        text += std::to_string(low);
        text += " to ";
        text += std::to_string(high);
        return text;
      }
      out = static_cast<std::uint32_t>(value);
      return std::string{};
    };
    constexpr std::uint64_t max_u32 = std::numeric_limits<std::uint32_t>::max();
    switch (field) {
      case program_field:
        if (rest.empty()) {
          return "'program' takes the program's name";
        }
        if (has_control(rest)) {
          return "'program' holds a control character";
        }
        log_.program = std::string(rest);
        // Kept so that check_input_log_maker() can point at this line when the name does not
        // match.
        log_.program_line = line_;
        return {};
      case version_field:
        if (rest.empty()) {
          return "'version' takes the program's version line";
        }
        if (has_control(rest)) {
          return "'version' holds a control character";
        }
        log_.version = std::string(rest);
        log_.version_line = line_;
        return {};
      case ticks_field: return whole(log_.ticks, 0, max_u32);
      case fps_field: return whole(log_.fps, 1, max_fps);
      default: return whole(log_.frames, 0, max_u32);
    }
  }

  [[nodiscard]] std::string missing_header() const {
    for (std::size_t field = 0; field < field_count; ++field) {
      if (!seen_[field]) {
        return "the header has no '" + std::string(field_names[field]) + "' line";
      }
    }
    return {};
  }

  std::string event(const std::vector<std::string_view>& words) {
    pc::Moment at;
    if (words.size() < 4 || !number(words[0], at.keyboard_polls) ||
        !number(words[1], at.status_polls) || !number(words[2], at.key_waits)) {
      return "an event is three counts (keyboard polls, status polls, key waits) and its name";
    }
    // Replay gives events in list order and stops at the first whose moment has not come, so one
    // out of order would hold back those after it.
    if (!at.reached(last_)) {
      return "its moment " + moment_text(at) + " comes before the previous event's, " +
             moment_text(last_);
    }
    last_ = at;
    const std::string_view name = words[3];
    const std::size_t arguments = words.size() - 4;
    InputEvent event{.at = at};
    if (name == "key") {
      if (arguments == 0) {
        return "'key' takes one or more bytes in hexadecimal";
      }
      for (std::size_t i = 4; i < words.size(); ++i) {
        if (words[i].size() != 2 || !number(words[i], event.byte, 16)) {
          return "'key' takes bytes of two hexadecimal digits, not " + quoted(words[i]);
        }
        // Each byte becomes an event of its own with the same moment: 'key 1e 9e' adds two.
        log_.events.push_back(event);
      }
      return {};
    }
    if (name == "mouse") {
      event.kind = InputKind::mouse;
      // The coordinates are signed 16-bit numbers, so number() itself refuses 32768.
      if (arguments != 2 || !number(words[4], event.x) || !number(words[5], event.y)) {
        return "'mouse' takes two coordinates from -32768 to 32767";
      }
    } else if (name == "waited") {
      event.kind = InputKind::waited;
      if (arguments != 1 || !number(words[4], event.ns)) {
        return "'waited' takes nanoseconds, a whole number";
      }
    } else if (name == "buttons") {
      event.kind = InputKind::buttons;
      if (arguments != 1 || !number(words[4], event.buttons) || event.buttons > all_buttons) {
        return "'buttons' takes a button word from 0 to 7";
      }
    } else {
      return "unknown event " + quoted(name);
    }
    log_.events.push_back(event);
    return {};
  }

  InputLog log_;
  std::array<bool, field_count> seen_{};
  pc::Moment last_;
  std::size_t line_ = 0;
  bool ended_ = false;
};

}  // namespace

std::string format_input_log(const InputLog& log) {
  std::string text(magic);
  const auto line = [&text](std::string_view name, const std::string& value) {
    text += name;
    text += value;
    text += '\n';
  };
  // Finishes the first line, which `text` began with the magic.
  line("", std::to_string(input_log_version));
  line("program ", log.program);
  line("version ", log.version);
  line("ticks ", std::to_string(log.ticks));
  line("fps ", std::to_string(log.fps));
  line("frames ", std::to_string(log.frames));
  text += "# moment (keyboard polls, status polls, key waits), then the event\n";
  const std::vector<InputEvent>& events = log.events;
  // No step here: each case moves `i` on itself, since one line can take up several key events.
  for (std::size_t i = 0; i < events.size();) {
    const InputEvent& event = events[i];
    text += moment_text(event.at);
    switch (event.kind) {
      case InputKind::key: {
        text += " key";
        std::size_t bytes = 0;
        // Twenty key bytes of one moment come out as a line of 16 and a line of 4 with the same
        // moment, and read back as the same twenty events.
        while (i < events.size() && events[i].kind == InputKind::key && events[i].at == event.at &&
               bytes < key_bytes_a_line) {
          text += ' ';
          text += hex_byte(events[i].byte);
          ++i;
          ++bytes;
        }
        break;
      }
      case InputKind::mouse:
        text += " mouse " + std::to_string(event.x) + " " + std::to_string(event.y);
        ++i;
        break;
      case InputKind::buttons:
        // Bits above the three buttons are dropped, since the reader would refuse the line: 9 is
        // written as 1.
        text += " buttons " + std::to_string(event.buttons & all_buttons);
        ++i;
        break;
      case InputKind::waited:
        text += " waited " + std::to_string(event.ns);
        ++i;
        break;
    }
    text += '\n';
  }
  text += end_line;
  text += '\n';
  return text;
}

std::variant<InputLog, InputLogFault> parse_input_log(std::string_view text) {
  return Reader{}.read(text);
}

std::optional<InputLogFault> check_input_log_maker(const InputLog& log, const std::string& program,
                                                   const std::string& version) {
  // Both tests compare the whole text. The program goes first, so another program's log is
  // reported as that and not as a version mismatch.
  if (log.program != program) {
    return InputLogFault{log.program_line,
                         "the log is of " + quoted(log.program) + ", not of " + quoted(program)};
  }
  if (log.version != version) {
    return InputLogFault{log.version_line, "the log is of " + log.version + ", not of " + version};
  }
  return std::nullopt;
}

}  // namespace host

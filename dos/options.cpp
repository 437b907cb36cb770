/*
 * Turns the raw option tail of a command line into a ParsedOptions, and builds the help text that
 * goes with it. The parser walks the tail once through a Reader: it takes a mark and a letter, and
 * lets options with a value read on from there. The first mistake ends the walk with a message in
 * the result's error text. Messages and the usage line are built piece by piece in fixed buffers
 * with append.
 */
#include "dos/options.h"

namespace dos {

namespace {

bool blank(char c) {
  return c == ' ' || c == '\t';
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Appends `text` to the NUL-terminated `line` of `capacity` bytes.
void append(char* line, std::size_t capacity, const char* text) {
  // Joins at the existing NUL, so calls in a row build one line and the buffer must already hold a
  // terminated string. Text that does not fit is cut, with the last byte kept for the NUL.
  std::size_t n = 0;
  while (line[n] != '\0') {
    ++n;
  }
  while (*text != '\0' && n + 1 < capacity) {
    line[n++] = *text++;
  }
  line[n] = '\0';
}

// A cursor over the tail, which ends at its size or at the first carriage return, whichever comes
// first.
class Reader {
 public:
  explicit Reader(std::span<const char> tail) : tail_(tail) {}

  void skip_blanks() {
    while (at_ < tail_.size() && blank(tail_[at_])) {
      ++at_;
    }
  }
  [[nodiscard]] bool done() const { return at_ >= tail_.size() || tail_[at_] == '\r'; }
  // Does no bounds check: call it only after done() has returned false.
  char take() { return tail_[at_++]; }
  [[nodiscard]] char peek() const { return done() ? '\0' : tail_[at_]; }

  // The option's value: after a colon or blanks, up to the next blank.
  std::span<const char> value() {
    // "/T5", "/T:5" and "/T 5" all give "5". Blanks after a colon are not skipped, so "/T: 5"
    // gives an empty value.
    if (peek() == ':') {
      ++at_;
    } else {
      skip_blanks();
    }
    const std::size_t start = at_;
    // Only a blank or the end stops a value, not a slash: "/F5/X" yields "5/X", which is then
    // refused as a number.
    while (!done() && !blank(tail_[at_])) {
      ++at_;
    }
    return tail_.subspan(start, at_ - start);
  }

 private:
  std::span<const char> tail_;
  std::size_t at_ = 0;
};

// A whole number from `low` to 4294967295 in decimal digits only.
bool whole_number(std::span<const char> text, std::uint32_t low, std::uint32_t& out) {
  if (text.empty()) {
    return false;
  }
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked at each digit, so value is at most 4294967295 before the next multiplication and 64
    // bits cannot overflow, however long the text. 4294967296 is refused at its last digit.
    if (value > 0xFFFFFFFFU) {
      return false;
    }
  }
  if (value < low) {
    return false;
  }
  out = static_cast<std::uint32_t>(value);
  return true;
}

// Each line within 79 columns, the usage after the program's name.
struct HelpLine {
  const char* text;
  bool fast_path_only;
};
constexpr HelpLine option_lines[] = {
    {"  /T ticks   the BIOS tick count at start, 0..4294967295 (default: the real", false},
    {"             one)", false},
    {"  /F frames  Escape is seen from the Nth keyboard poll on: exactly N frames", false},
    {"  /D file    after the run, write the screen and palette (64768 bytes) to file", false},
    {"  /X         back to text mode at exit (else the last frame stays on the", false},
    {"             screen, as the demonstration leaves it; MODE CO80 clears it)", false},
    {"  /L         draw by the literal procedures, not by the fast path (they", true},
    {"             draw anyway where memory is too short for its tables)", true},
    {"  /S         make the known runs: each dump's SHA-256 and a verdict", false},
    {"  /?         this help", false},
    {"Runs until Escape.", false},
};
static_assert(sizeof option_lines / sizeof option_lines[0] <= help_line_count);

}  // namespace

HelpText help_text(bool fast_path) {
  HelpText help;
  append(help.usage, sizeof help.usage, " [/T ticks] [/F frames] [/D file] [/X]");
  append(help.usage, sizeof help.usage, fast_path ? " [/L] [/S]" : " [/S]");
  std::size_t n = 0;
  for (const HelpLine& line : option_lines) {
    if (fast_path || !line.fast_path_only) {
      help.lines[n++] = line.text;
    }
  }
  // The null entry ends the list: at index 11 with the fast path, at 9 without its two lines.
  help.lines[n] = nullptr;
  return help;
}

ParsedOptions parse_options(std::span<const char> tail, const char* name) {
  ParsedOptions parsed;
  Options& o = parsed.options;
  // Returns a copy of parsed, in which options read before the mistake stay set.
  const auto fail = [&parsed](const char* text) {
    append(parsed.error, sizeof parsed.error, text);
    return parsed;
  };
  // A line that sends the user to the program's own /?.
  const auto refer = [&parsed, name](const char* text, const char* see = " /? lists them") {
    append(parsed.error, sizeof parsed.error, text);
    append(parsed.error, sizeof parsed.error, name);
    append(parsed.error, sizeof parsed.error, see);
    return parsed;
  };
  Reader reader(tail);
  for (;;) {
    reader.skip_blanks();
    if (reader.done()) {
      return parsed;
    }
    const char mark = reader.take();
    const char letter = upper(reader.peek());
    // The second done() catches a mark that is the last character of the tail.
    if ((mark != '/' && mark != '-') || reader.done()) {
      return refer("options start with a slash; ");
    }
    reader.take();
    // An option given twice is refused, as the desktop program refuses one:
    // neither the first nor the last is plainly the one meant.
    const bool again = (letter == 'T' && o.ticks_given) || (letter == 'F' && o.frames_given) ||
                       (letter == 'D' && o.dump[0] != '\0');
    // Ticks need their own flag because 0 is a valid count. Repeated switches such as /X just set
    // the same flag again.
    if (again) {
      const char option[] = {'/', letter, '\0'};
      append(parsed.error, sizeof parsed.error, option);
      return refer(" given more than once; ", " /? lists the options");
    }
    switch (letter) {
      case '?': o.help = true; break;
      case 'S': o.self_check = true; break;
      case 'X': o.text_at_exit = true; break;
      case 'L': o.literal = true; break;
      case 'T':
        if (!whole_number(reader.value(), 0, o.ticks)) {
          return fail("/T takes a whole number from 0 to 4294967295");
        }
        o.ticks_given = true;
        break;
      case 'F':
        if (!whole_number(reader.value(), 1, o.frames)) {
          return fail("/F takes a whole number from 1 to 4294967295");
        }
        o.frames_given = true;
        break;
      case 'D': {
        const std::span<const char> path = reader.value();
        if (path.empty() || path.size() > max_path) {
          return fail("/D takes a file name of 1 to 80 characters");
        }
        for (std::size_t i = 0; i < path.size(); ++i) {
          o.dump[i] = path[i];
        }
        o.dump[path.size()] = '\0';
        break;
      }
      default: {
        // A letter that cannot be shown (a control byte, a byte past ASCII)
        // is not echoed: the line stays plain text.
        if (letter <= ' ' || letter > '~') {
          return refer("unknown option; ");
        }
        // The letter is already in upper case, so "/q" is reported as "/Q".
        const char option[] = {'/', letter, '\0'};
        append(parsed.error, sizeof parsed.error, "unknown option ");
        append(parsed.error, sizeof parsed.error, option);
        return refer("; ");
      }
    }
  }
}

}  // namespace dos

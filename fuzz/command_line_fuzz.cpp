// The command-line parser with any argv (host::parse_command_line), with
// what it prints caught on the way out.
//
// Whatever the arguments: the status is none (run), 0 (help, version) or 2;
// a status of 2 comes with one line on stderr, naming the program, free of
// control characters whatever the arguments held, and nothing on stdout; help and version print on
// stdout only; a run prints nothing, keeps every number in its range, and its options written back
// as a command line parse to the same options. Parsing is repeatable.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "host/desktop/command_line/command_line.h"

namespace {

using fuzz::check;

// The program's own words, so that inputs reach past the first unknown
// option; an argument whose first byte is below their count is one of them.
const char* const words[] = {
    "--headless",   "--frames",     "--ticks",      "--fps",  "--scale", "--aspect",
    "--fullscreen", "--screenshot", "--record",     "--dump", "--stats", "--plain",
    "--help",       "--version",    "max",          "--",     "-h",      "4294967295",
    "--threads",    "--scanlines",  "--every-frame"};

// What the parser writes to stdout and stderr, caught in an unnamed
// temporary file for the length of one parse.
class Captured {
 public:
  Captured() : file_(std::tmpfile()) {}
  ~Captured() {
    if (file_ != nullptr) {
      std::fclose(file_);
    }
  }
  Captured(const Captured&) = delete;
  Captured& operator=(const Captured&) = delete;

  template <typename Run>
  std::string run(int fd, Run&& body) {
    check(file_ != nullptr, "a temporary file for the parser's output");
    std::fflush(nullptr);
    std::cout.flush();
    std::cerr.flush();
    const int saved = dup(fd);
    check(saved >= 0 && ftruncate(fileno(file_), 0) == 0 && lseek(fileno(file_), 0, SEEK_SET) == 0,
          "the output can be caught");
    dup2(fileno(file_), fd);
    body();
    std::fflush(nullptr);
    std::cout.flush();
    std::cerr.flush();
    dup2(saved, fd);
    close(saved);
    std::string text;
    lseek(fileno(file_), 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t n; (n = read(fileno(file_), buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

 private:
  std::FILE* file_;
};

struct Outcome {
  host::Parsed parsed;
  std::string out;
  std::string err;
};

Outcome parse(const std::vector<std::string>& args) {
  static Captured out_file;
  static Captured err_file;
  std::vector<const char*> argv;
  argv.push_back("mode13");
  for (const std::string& a : args) {
    argv.push_back(a.c_str());
  }
  Outcome o;
  o.out = out_file.run(STDOUT_FILENO, [&] {
    o.err = err_file.run(STDERR_FILENO, [&] {
      o.parsed = host::parse_command_line(static_cast<int>(argv.size()), argv.data());
    });
  });
  return o;
}

bool same_options(const host::Options& a, const host::Options& b) {
  return a.headless == b.headless && a.frames == b.frames && a.ticks == b.ticks && a.fps == b.fps &&
         a.scale == b.scale && a.any_scale == b.any_scale && a.aspect == b.aspect &&
         a.fullscreen == b.fullscreen && a.scanlines == b.scanlines &&
         a.every_frame == b.every_frame && a.screenshot == b.screenshot && a.record == b.record &&
         a.dump == b.dump && a.stats == b.stats && a.plain == b.plain && a.threads == b.threads;
}

// The options as a command line of their own, every value joined to its
// option by '=' so that a value that looks like an option stays a value.
std::vector<std::string> written_back(const host::Options& o) {
  std::vector<std::string> args;
  const auto flag = [&args](bool on, const char* name) {
    if (on) {
      args.emplace_back(name);
    }
  };
  const auto number = [&args](const auto& value, const char* name) {
    if (value) {
      args.push_back(std::string(name) + "=" + std::to_string(*value));
    }
  };
  const auto text = [&args](const std::string& value, const char* name) {
    if (!value.empty()) {
      args.push_back(std::string(name) + "=" + value);
    }
  };
  flag(o.headless, "--headless");
  number(o.frames, "--frames");
  number(o.ticks, "--ticks");
  // Always written: the default, written out, gives the same speed.
  args.push_back(o.fps ? "--fps=" + std::to_string(*o.fps) : std::string("--fps=max"));
  if (o.scale != 0) {
    args.push_back("--scale=" + std::to_string(o.scale));
  }
  flag(o.any_scale, "--any-scale");
  flag(o.aspect, "--aspect");
  flag(o.fullscreen, "--fullscreen");
  flag(o.scanlines, "--scanlines");
  flag(o.every_frame, "--every-frame");
  text(o.screenshot, "--screenshot");
  text(o.record, "--record");
  text(o.dump, "--dump");
  flag(o.stats, "--stats");
  flag(o.plain, "--plain");
  number(o.threads, "--threads");
  return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  std::vector<std::string> args;
  while (!in.empty() && args.size() < 24) {
    const std::uint8_t first = in.byte();
    if (first < std::size(words)) {
      args.emplace_back(words[first]);
      continue;
    }
    std::string arg(1, static_cast<char>(first));
    for (std::uint8_t b; !in.empty() && (b = in.byte()) != 0;) {
      arg.push_back(static_cast<char>(b));
    }
    args.push_back(arg);
  }

  const Outcome first = parse(args);
  const std::optional<int> status = first.parsed.exit_status;
  check(!status || *status == host::exit_ok || *status == host::exit_usage,
        "the status is none, 0 or 2");
  if (status == host::exit_usage) {
    check(first.out.empty(), "an error prints nothing on stdout");
    check(first.err.rfind("mode13: ", 0) == 0, "an error names the program");
    check(!first.err.empty() && first.err.back() == '\n', "an error message ends its line");
    // Arguments are quoted with their control characters escaped, so the
    // message stays one line and sends nothing to the terminal.
    check(std::none_of(first.err.begin(), first.err.end() - 1,
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }),
          "an error is one line, without control characters");
  } else if (status == host::exit_ok) {
    check(!first.out.empty() && first.err.empty(), "help and version print on stdout only");
  } else {
    const host::Options& o = first.parsed.options;
    check(first.out.empty() && first.err.empty(), "a run's command line prints nothing");
    check(!o.frames || *o.frames >= 1, "at least one frame");
    check(!o.fps || (*o.fps >= 1 && *o.fps <= 10000), "fps in 1..10000");
    const bool fps_named = std::any_of(
        args.begin(), args.end(), [](const std::string& a) { return a.rfind("--fps", 0) == 0; });
    check(fps_named || o.fps == host::default_fps, "fps defaults to 70");
    check(o.scale <= 64, "scale in 0..64");
    check(!o.threads || (*o.threads >= 1 && *o.threads <= 64), "threads in 1..64");
    const Outcome again = parse(written_back(o));
    check(!again.parsed.exit_status && same_options(again.parsed.options, o),
          "the options written back parse to the same options");
  }
  const Outcome repeated = parse(args);
  check(repeated.parsed.exit_status == status && repeated.out == first.out &&
            repeated.err == first.err &&
            (status || same_options(repeated.parsed.options, first.parsed.options)),
        "parsing is repeatable");
  return 0;
}

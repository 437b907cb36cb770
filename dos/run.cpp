#include "dos/run.h"

#include <algorithm>
#include <cstring>

#include "dos/dos_calls.h"
#include "dos/heap.h"
#include "dos/options.h"
#include "dos/temporary_name.h"
#include "host/self_check.h"
#include "host/sha256.h"
#include "pc/bios_data.h"
#include "pc/dos/repeatable_run.h"
#include "pc/interrupt_functions.h"
#include "pc/pc.h"
#include "pc/ports.h"
#include "pc/video_modes.h"

// The fast path's storage above 64 KiB (dos/link.ld): its tables and
// buffers, on top of what every run needs; cleared only when it is used.
extern "C" std::uint8_t mode13_fast_storage_begin[];
extern "C" std::uint8_t mode13_fast_storage_end[];

namespace dos {

namespace {

constexpr std::uint16_t escape_key_word = 0x011B;  // Escape's scan code and character

constexpr std::size_t command_tail_capacity = 127;

// Video memory lies above 64 KiB, out of reach of DOS's 16-bit offsets: it
// goes out through this buffer in the image's bss.
std::uint8_t TransferBuffer[4096];

std::span<const std::uint8_t> text(const char* s) {
  return {reinterpret_cast<const std::uint8_t*>(s), std::strlen(s)};
}

// The program's name in upper case, as DOS shows names: "MODE13".
char Name[16] = "PROGRAM";

void take_name(const char* name) {
  if (name == nullptr || *name == '\0') {
    return;
  }
  std::size_t n = 0;
  for (; name[n] != '\0' && n + 1 < sizeof Name; ++n) {
    const char c = name[n];
    Name[n] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  Name[n] = '\0';
}

// One line on standard error: "MODE13: " and the parts.
void complain(const char* first, const char* second = "", const char* third = "") {
  // A message that cannot be written leaves nothing more to say.
  static_cast<void>(write(standard_error, text(Name)));
  static_cast<void>(write(standard_error, text(": ")));
  static_cast<void>(write(standard_error, text(first)));
  static_cast<void>(write(standard_error, text(second)));
  say(standard_error, third);
}

// `n` in decimal at `out`, which has room for ten digits and a NUL.
void decimal(std::uint32_t n, char* out) {
  char digits[10];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = digits[count - 1 - i];
  }
  out[count] = '\0';
}

// The program's fast path, called as a Program: on one thread, as DOS has.
int (*FastProgram)(unsigned helpers) = nullptr;

int run_fast_program() {
  return FastProgram(0);
}

// The program that draws, and the heap's place: the fast path where the
// memory block holds its storage (cleared, the heap above it) and /L does
// not refuse it, else the literal procedures, with one line saying why when
// it was memory.
Program choose_program(Program program, const mode13::ProgramInfo& info, bool literal,
                       std::uint32_t& heap_begin, std::uint32_t heap_end) {
  if (info.fast_program == nullptr || literal) {
    return program;
  }
  const auto storage_begin = reinterpret_cast<std::uintptr_t>(mode13_fast_storage_begin);
  const auto storage_end = reinterpret_cast<std::uintptr_t>(mode13_fast_storage_end);
  if (heap_end < storage_end || heap_begin > storage_begin) {
    // The block begins at the program segment prefix, offset 0.
    char needed[11];
    decimal(static_cast<std::uint32_t>((storage_end + 1023) / 1024), needed);
    complain("the fast path needs ", needed, " KB of memory; the literal procedures draw");
    return program;
  }
  std::memset(mode13_fast_storage_begin, 0, storage_end - storage_begin);
  heap_begin = static_cast<std::uint32_t>(storage_end);
  FastProgram = info.fast_program;
  return run_fast_program;
}

// What /S needs between the self-check's calls.
Program Checked = nullptr;
std::optional<int> CheckedFailure;

// The dump's bytes, a piece at a time, to `out` (false: stop, it failed):
// the screen (in text mode its cells, 80 columns of the rows the BIOS keeps,
// from B800:0000), then the DAC.
template <typename Out>
bool emit_dump(Out out) {
  if (pc::peek8(pc::bda::segment, pc::bda::video_mode) ==
      static_cast<std::uint8_t>(pc::VideoMode::text_80x25)) {
    const std::size_t rows = pc::peek8(pc::bda::segment, pc::bda::text_rows_less_one) + 1U;
    const std::size_t bytes = std::min<std::size_t>(rows, 50) * pc::text_columns * 2;
    for (std::size_t at = 0; at < bytes; at += sizeof TransferBuffer) {
      const std::size_t n = std::min(sizeof TransferBuffer, bytes - at);
      for (std::size_t i = 0; i < n; ++i) {
        TransferBuffer[i] = pc::peek8(pc::text_segment, static_cast<std::uint16_t>(at + i));
      }
      if (!out(std::span<const std::uint8_t>{TransferBuffer, n})) {
        return false;
      }
    }
  } else {
    const std::span<const std::uint8_t> screen = pc::video_memory().first(pc::graphics_bytes);
    for (std::size_t at = 0; at < screen.size(); at += sizeof TransferBuffer) {
      const std::size_t n = std::min(sizeof TransferBuffer, screen.size() - at);
      std::memcpy(TransferBuffer, screen.data() + at, n);
      if (!out(std::span<const std::uint8_t>{TransferBuffer, n})) {
        return false;
      }
    }
  }
  pc::out8(pc::dac_read_index, 0);
  pc::in_block(pc::dac_data, {TransferBuffer, pc::dac_bytes});
  return out(std::span<const std::uint8_t>{TransferBuffer, pc::dac_bytes});
}

// The dump's temporary name (in the same 16-bit reach as the rest).
char TemporaryName[max_path + 12];

// DOS renames over nothing: the old file goes only once the new one is
// complete, just before the new one takes its name.
bool give_final_name(const char* path) {
  if (rename_file(TemporaryName, path)) {
    return true;
  }
  delete_file(path);
  return rename_file(TemporaryName, path);
}

bool write_dump(std::uint16_t handle) {
  return emit_dump([handle](std::span<const std::uint8_t> bytes) { return write(handle, bytes); });
}

void add_screen(host::Sha256& sum) {
  static_cast<void>(emit_dump([&sum](std::span<const std::uint8_t> bytes) {
    sum.add(bytes);
    return true;
  }));
}

bool make_known_run(const host::KnownRun& run, host::Sha256& sum) {
  pc::dos::fix_tick_count(run.ticks);
  pc::dos::escape_from_poll(pc::dos::keyboard_polls() + run.frames);
  const int status = Checked();
  if (CheckedFailure && status == *CheckedFailure) {
    return false;
  }
  add_screen(sum);
  return true;
}

void say_line(const char* line) {
  say(standard_output, line);
}

int self_check(Program program, const mode13::ProgramInfo& info) {
  if (info.known_runs.empty()) {
    complain("knows no runs to check (/S)");
    return exit_usage;
  }
  Checked = program;
  CheckedFailure = info.failure_status;
  // The lines go out once the screen is text again; the sums stay.
  static host::CheckLine Lines[8];
  static std::size_t LineCount = 0;
  const auto keep = [](const char* line) {
    if (LineCount < sizeof Lines / sizeof Lines[0]) {
      std::size_t n = 0;
      for (; line[n] != '\0' && n + 1 < Lines[LineCount].size(); ++n) {
        Lines[LineCount][n] = line[n];
      }
      Lines[LineCount][n] = '\0';
      ++LineCount;
    }
  };
  const bool exact = host::self_check(info.known_runs, Name, make_known_run, keep);
  static_cast<void>(
      pc::interrupt(pc::Vector::video_bios,
                    {.ax = pc::function_ax(pc::VideoFunction::set_mode,
                                           static_cast<std::uint8_t>(pc::VideoMode::text_80x25))}));
  for (std::size_t i = 0; i < LineCount; ++i) {
    say_line(Lines[i].data());
  }
  return exact ? exit_ok : exit_failure;
}

}  // namespace

int run(const std::uint8_t* command_tail, std::uint32_t heap_begin, std::uint32_t heap_end,
        Program program, const mode13::ProgramInfo& info) {
  take_name(info.name);
  const std::size_t length = std::min<std::size_t>(command_tail[0], command_tail_capacity);
  const ParsedOptions parsed =
      parse_options({reinterpret_cast<const char*>(command_tail + 1), length}, Name);
  if (parsed.error[0] != '\0') {
    complain(parsed.error);
    return exit_usage;
  }
  const Options& options = parsed.options;
  if (options.help) {
    const HelpText help = help_text(info.fast_program != nullptr);
    static_cast<void>(write(standard_output, text(Name)));
    say(standard_output, help.usage);
    for (const char* const* line = help.lines; *line != nullptr; ++line) {
      say(standard_output, *line);
    }
    return exit_ok;
  }
  const Program chosen = choose_program(program, info, options.literal, heap_begin, heap_end);
  heap_init(reinterpret_cast<void*>(static_cast<std::uintptr_t>(heap_begin)),
            heap_end - heap_begin);
  if (options.self_check) {
    return self_check(chosen, info);
  }

  // The dump is written under a temporary name in its folder, created
  // before the run so that a bad folder fails at once, and renamed only when
  // complete: the file already under the dump's name stays whole until then,
  // whatever fails (a full disk, a write error, too little memory).
  const bool dumping = options.dump[0] != '\0';
  std::uint16_t dump = 0;
  if (dumping) {
    const std::optional<std::uint16_t> handle =
        temporary_name(options.dump, TemporaryName) ? create_file(TemporaryName) : std::nullopt;
    if (!handle) {
      complain("cannot create ", options.dump);
      return exit_failure;
    }
    dump = *handle;
  }
  if (options.ticks_given) {
    pc::dos::fix_tick_count(options.ticks);
  }
  if (options.frames_given) {
    pc::dos::escape_from_poll(options.frames);
    // A test run answers the program's wait for a key with Escape, as the
    // headless virtual PC answers it: the key word goes into the BIOS's
    // buffer (int 0x16, function 0x05) before the program starts.
    pc::interrupt(pc::Vector::keyboard_bios, {.ax = 0x0500, .cx = escape_key_word});
  }

  const int status = chosen();

  const bool failed = info.failure_status && status == *info.failure_status;
  if (failed) {
    complain(info.failure_message != nullptr ? info.failure_message : "failed");
  }
  if (dumping) {
    const bool written = !failed && write_dump(dump);
    const bool closed = close_file(dump);
    if (!written || !closed || !give_final_name(options.dump)) {
      delete_file(TemporaryName);
      if (!failed) {
        complain("cannot write ", options.dump);
        return exit_failure;
      }
    }
  }
  if (options.text_at_exit) {
    // After the dump: the mode switch clears the screen.
    static_cast<void>(pc::interrupt(
        pc::Vector::video_bios,
        {.ax = pc::function_ax(pc::VideoFunction::set_mode,
                               static_cast<std::uint8_t>(pc::VideoMode::text_80x25))}));
  } else if (!options.frames_given && !options.ticks_given && !dumping && !failed) {
    // A run from the prompt, ended by Escape: the prompt that follows is
    // drawn in mode 0x13, in the program's palette.
    complain("the last frame stays on the screen; MODE CO80 clears it, /X ends in text mode");
  }
  return failed ? exit_failure : status;
}

}  // namespace dos

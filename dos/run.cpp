#include "dos/run.h"

#include <algorithm>
#include <cstring>

#include "demo/driver.h"
#include "dos/dos_calls.h"
#include "dos/heap.h"
#include "dos/options.h"
#include "pc/bios_data.h"
#include "pc/dos/repeatable_run.h"
#include "pc/pc.h"
#include "pc/ports.h"
#include "pc/video_modes.h"

namespace dos {

namespace {

constexpr std::size_t command_tail_capacity = 127;

// Video memory lies above 64 KiB, out of reach of DOS's 16-bit offsets: it
// goes out through this buffer in the image's bss.
std::uint8_t TransferBuffer[4096];

std::span<const std::uint8_t> text(const char* s) {
  return {reinterpret_cast<const std::uint8_t*>(s), std::strlen(s)};
}

// One line on standard error: "MODE13: " and the two parts.
void complain(const char* first, const char* second = "") {
  // A message that cannot be written leaves nothing more to say.
  static_cast<void>(write(standard_error, text("MODE13: ")));
  static_cast<void>(write(standard_error, text(first)));
  say(standard_error, second);
}

// A text screen's cells (80 columns, the rows the BIOS keeps), from
// B800:0000: the page on display is the first.
bool write_text_cells(std::uint16_t handle) {
  const std::size_t rows = pc::peek8(pc::bda::segment, pc::bda::text_rows_less_one) + 1U;
  const std::size_t bytes = std::min<std::size_t>(rows, 50) * pc::text_columns * 2;
  for (std::size_t at = 0; at < bytes; at += sizeof TransferBuffer) {
    const std::size_t n = std::min(sizeof TransferBuffer, bytes - at);
    for (std::size_t i = 0; i < n; ++i) {
      TransferBuffer[i] = pc::peek8(pc::text_segment, static_cast<std::uint16_t>(at + i));
    }
    if (!write(handle, {TransferBuffer, n})) {
      return false;
    }
  }
  return true;
}

bool write_dump(std::uint16_t handle) {
  if (pc::peek8(pc::bda::segment, pc::bda::video_mode) ==
      static_cast<std::uint8_t>(pc::VideoMode::text_80x25)) {
    if (!write_text_cells(handle)) {
      return false;
    }
  } else {
    const std::span<const std::uint8_t> screen = pc::video_memory().first(pc::graphics_bytes);
    for (std::size_t at = 0; at < screen.size(); at += sizeof TransferBuffer) {
      const std::size_t n = std::min(sizeof TransferBuffer, screen.size() - at);
      std::memcpy(TransferBuffer, screen.data() + at, n);
      if (!write(handle, {TransferBuffer, n})) {
        return false;
      }
    }
  }
  pc::out8(pc::dac_read_index, 0);
  pc::in_block(pc::dac_data, {TransferBuffer, pc::dac_bytes});
  return write(handle, {TransferBuffer, pc::dac_bytes});
}

}  // namespace

int run(const std::uint8_t* command_tail, std::uint32_t heap_begin, std::uint32_t heap_end,
        Program program) {
  heap_init(reinterpret_cast<void*>(static_cast<std::uintptr_t>(heap_begin)),
            heap_end - heap_begin);
  const std::size_t length = std::min<std::size_t>(command_tail[0], command_tail_capacity);
  const ParsedOptions parsed =
      parse_options({reinterpret_cast<const char*>(command_tail + 1), length});
  if (parsed.error[0] != '\0') {
    complain(parsed.error);
    return exit_usage;
  }
  const Options& options = parsed.options;
  if (options.help) {
    for (const char* const* line = help_lines; *line != nullptr; ++line) {
      say(standard_output, *line);
    }
    return exit_ok;
  }

  // The dump is created before the run, so that a bad name fails at once,
  // and deleted again if the run cannot finish it.
  const bool dumping = options.dump[0] != '\0';
  std::uint16_t dump = 0;
  if (dumping) {
    const std::optional<std::uint16_t> handle = create_file(options.dump);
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
  }

  const int status = program();

  if (status == demo::exit_out_of_memory) {
    complain("not enough memory");
  }
  if (dumping) {
    const bool written = status != demo::exit_out_of_memory && write_dump(dump);
    const bool closed = close_file(dump);
    if (!written || !closed) {
      delete_file(options.dump);
      if (status != demo::exit_out_of_memory) {
        complain("cannot write ", options.dump);
        return exit_failure;
      }
    }
  }
  return status;
}

}  // namespace dos

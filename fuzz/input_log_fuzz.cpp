// The input log's reader with any text (host::parse_input_log).
//
// Whatever the text: a fault names a line within the text (1 is the first)
// and says something; a log that reads has moments that never go back and
// values in their ranges, and written out again it reads back to the same
// log, whose text is then the same again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/fuzz_check.h"
#include "host/input_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzz::check;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto result = host::parse_input_log(text);
  if (const auto* fault = std::get_if<host::InputLogFault>(&result)) {
    std::size_t lines = 1;
    for (const char c : text) {
      lines += c == '\n' ? 1U : 0U;
    }
    check(fault->line >= 1 && fault->line <= lines, "a fault names a line of the text");
    check(!fault->fault.empty(), "a fault says what it is");
    return 0;
  }
  const host::InputLog& log = std::get<host::InputLog>(result);
  check(log.fps >= 1 && log.fps <= 10000, "fps in its range");
  for (std::size_t i = 1; i < log.events.size(); ++i) {
    check(log.events[i].at.reached(log.events[i - 1].at), "moments never go back");
  }
  for (const host::InputEvent& event : log.events) {
    check(event.kind != host::InputKind::buttons || event.buttons <= 7, "buttons 0..7");
  }
  const std::string written = host::format_input_log(log);
  const auto again = host::parse_input_log(written);
  check(std::holds_alternative<host::InputLog>(again), "what is written reads back");
  const host::InputLog& back = std::get<host::InputLog>(again);
  check(back.events == log.events && back.program == log.program && back.version == log.version &&
            back.ticks == log.ticks && back.fps == log.fps && back.frames == log.frames,
        "what is written reads back the same");
  check(host::format_input_log(back) == written, "the text is the same again");
  return 0;
}

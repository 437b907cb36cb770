// MODE13.COM's options (dos::parse_options) with any command tail.
//
// Whatever the tail: an error is one NUL-terminated line of printable text,
// and a tail without one keeps every value in its range (/F from 1, a dump
// name of 1 to 80 characters without blanks or the tail's carriage return).
// Good options written back as a tail parse to the same options; parsing
// never reads past the tail's length or its carriage return.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dos/options.h"
#include "fuzz/fuzz_check.h"

namespace {

using fuzz::check;

bool same(const dos::Options& a, const dos::Options& b) {
  return a.help == b.help && a.ticks_given == b.ticks_given &&
         (!a.ticks_given || a.ticks == b.ticks) && a.frames_given == b.frames_given &&
         (!a.frames_given || a.frames == b.frames) && std::strcmp(a.dump, b.dump) == 0;
}

std::string tail_of(const dos::Options& o) {
  std::string tail;
  if (o.ticks_given) {
    tail += " /T " + std::to_string(o.ticks);
  }
  if (o.frames_given) {
    tail += " -f:" + std::to_string(o.frames);
  }
  if (o.dump[0] != '\0') {
    tail += std::string(" /d:") + o.dump;  // the colon form: a name may start with one
  }
  if (o.help) {
    tail += " /?";
  }
  return tail + "\r";
}

// The longest name a program gives its messages, so that every error line
// is tried at its full length.
constexpr const char* program_name = "ABCDEFGHIJKLMNO";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The tail as DOS gives it: at most 127 bytes, in a buffer of exactly its
  // length so that a read past it is caught.
  const std::size_t length = size < 127 ? size : 127;
  const std::vector<char> tail(data, data + length);
  const dos::ParsedOptions parsed = dos::parse_options({tail.data(), tail.size()}, program_name);
  const std::size_t error_length = strnlen(parsed.error, sizeof parsed.error);
  check(error_length < sizeof parsed.error, "the error is NUL-terminated");
  for (std::size_t i = 0; i < error_length; ++i) {
    check(parsed.error[i] >= 0x20 && parsed.error[i] < 0x7F, "the error is printable text");
  }
  const dos::ParsedOptions again = dos::parse_options({tail.data(), tail.size()}, program_name);
  check(std::strcmp(again.error, parsed.error) == 0 && same(again.options, parsed.options),
        "parsing is repeatable");
  if (error_length > 0) {
    return 0;
  }

  const dos::Options& o = parsed.options;
  check(!o.frames_given || o.frames >= 1, "/F is 1 or more");
  const std::size_t dump_length = strnlen(o.dump, sizeof o.dump);
  check(dump_length <= dos::max_path, "the dump's name fits");
  for (std::size_t i = 0; i < dump_length; ++i) {
    check(o.dump[i] != ' ' && o.dump[i] != '\t' && o.dump[i] != '\r',
          "the dump's name holds no blank and no carriage return");
  }

  const std::string written = tail_of(o);
  const dos::ParsedOptions back =
      dos::parse_options({written.data(), written.size()}, program_name);
  check(back.error[0] == '\0', "good options written back parse without an error");
  check(same(back.options, o), "good options written back parse to the same");
  return 0;
}

#include "dos/dos_calls.h"

#include <cstring>

namespace dos {

namespace {

constexpr std::uint16_t carry_flag = 0x0001;

struct Result {
  std::uint16_t ax;
  bool failed;
};

// One call of interrupt 0x21 with AX, BX, CX and DX; the carry flag reports
// failure. SI, DI and BP are kept as the compiler expects.
Result call(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint32_t dx) {
  std::uint32_t a = ax;
  std::uint32_t b = bx;
  std::uint32_t c = cx;
  std::uint32_t d = dx;
  std::uint16_t flags = 0;
  asm volatile(
      "pushl %%ebp\n\t"
      "pushl %%esi\n\t"
      "pushl %%edi\n\t"
      "int $0x21\n\t"
      "popl %%edi\n\t"
      "popl %%esi\n\t"
      "popl %%ebp\n\t"
      "pushfw\n\t"
      "popw %[flags]\n\t"
      "cld"
      : "+a"(a), "+b"(b), "+c"(c), "+d"(d), [flags] "=r"(flags)
      :
      : "memory", "cc");
  return {static_cast<std::uint16_t>(a), (flags & carry_flag) != 0};
}

std::uint32_t offset_of(const void* p) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

}  // namespace

bool write(std::uint16_t handle, std::span<const std::uint8_t> bytes) {
  constexpr std::size_t chunk = 0x8000;
  while (!bytes.empty()) {
    const std::size_t n = bytes.size() < chunk ? bytes.size() : chunk;
    const Result r = call(0x4000, handle, static_cast<std::uint16_t>(n), offset_of(bytes.data()));
    if (r.failed || r.ax != n) {
      return false;
    }
    bytes = bytes.subspan(n);
  }
  return true;
}

void say(std::uint16_t handle, const char* line) {
  static constexpr std::uint8_t end_of_line[] = {'\r', '\n'};
  // A message that cannot be written leaves nothing more to say.
  static_cast<void>(
      write(handle, {reinterpret_cast<const std::uint8_t*>(line), std::strlen(line)}));
  static_cast<void>(write(handle, end_of_line));
}

std::optional<std::uint16_t> create_file(const char* path) {
  const Result r = call(0x3C00, 0, 0, offset_of(path));
  if (r.failed) {
    return std::nullopt;
  }
  return r.ax;
}

bool close_file(std::uint16_t handle) {
  return !call(0x3E00, handle, 0, 0).failed;
}

void delete_file(const char* path) {
  call(0x4100, 0, 0, offset_of(path));
}

bool rename_file(const char* from, const char* to) {
  // Function 0x56 takes the new name at ES:DI, which call() does not set;
  // ES is the program's own segment, as DS is.
  std::uint32_t a = 0x5600;
  std::uint32_t d = offset_of(from);
  const std::uint32_t di = offset_of(to);
  std::uint16_t flags = 0;
  asm volatile(
      "pushl %%ebp\n\t"
      "pushl %%esi\n\t"
      "pushl %%edi\n\t"
      "movl %[di], %%edi\n\t"
      "int $0x21\n\t"
      "popl %%edi\n\t"
      "popl %%esi\n\t"
      "popl %%ebp\n\t"
      "pushfw\n\t"
      "popw %[flags]\n\t"
      "cld"
      : "+a"(a), "+d"(d), [flags] "=r"(flags)
      : [di] "r"(di)
      : "memory", "cc", "ebx", "ecx");
  return (flags & carry_flag) == 0;
}

}  // namespace dos

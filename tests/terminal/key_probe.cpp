// A program for the terminal tests, run through the runner: it looks at
// the keyboard once a frame, as the demonstration does, and writes down
// every new byte it finds at port 0x60 ("port 1E") and every key word the
// BIOS has buffered ("key 1E61"), until Escape is down.
#include <cstdio>
#include <cstdlib>

#include "host/run_program.h"
#include "pc/pc.h"
#include "pc/ports.h"

namespace {

int probe() {
  const char* path = std::getenv("KEY_PROBE_LOG");
  std::FILE* log = path != nullptr ? std::fopen(path, "w") : nullptr;
  if (log == nullptr) {
    return 3;
  }
  std::uint8_t last = 0;
  for (;;) {
    const std::uint8_t byte = pc::in8(pc::keyboard_data);
    if (byte != last) {
      std::fprintf(log, "port %02X\n", byte);
      last = byte;
    }
    for (;;) {
      const pc::Registers status = pc::interrupt(pc::Vector::keyboard_bios, {.ax = 0x1100});
      if (status.zf()) {
        break;
      }
      const pc::Registers key = pc::interrupt(pc::Vector::keyboard_bios, {.ax = 0x1000});
      std::fprintf(log, "key %04X\n", key.ax);
    }
    std::fflush(log);
    if (byte == 0x01) {
      break;
    }
  }
  std::fclose(log);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return mode13::run_program(argc, argv, probe);
}

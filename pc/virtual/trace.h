// A record of what a program asked of the machine, for tests: port reads and
// writes, block transfers, software interrupts and memory reads.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/registers.h"

namespace pc {

enum class TraceKind : std::uint8_t {
  port_read,    // address = port, value = the byte read
  port_write,   // address = port, value = the byte written
  block_read,   // address = port, value = bytes moved
  block_write,  // address = port, value = bytes moved
  interrupt,    // address = vector, registers = what the program passed
  memory_read,  // address = offset within `segment`, value = bytes read
};

struct TraceEvent {
  TraceKind kind = TraceKind::port_read;
  std::uint16_t address = 0;
  std::uint32_t value = 0;
  Registers registers{};
  std::uint16_t segment = 0;

  bool operator==(const TraceEvent&) const = default;
};

class Trace {
 public:
  void enable(bool on) { enabled_ = on; }
  [[nodiscard]] bool enabled() const { return enabled_; }
  void record(const TraceEvent& event) {
    if (enabled_) {
      events_.push_back(event);
    }
  }
  void clear() { events_.clear(); }
  [[nodiscard]] const std::vector<TraceEvent>& events() const { return events_; }

 private:
  bool enabled_ = false;
  std::vector<TraceEvent> events_;
};

}  // namespace pc

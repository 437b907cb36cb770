// Test support: registers and trace events in readable form, for failure
// messages ("out 0x3C8 <- 0x04", "int 0x10 ax=0x0013 ...").
#pragma once

#include <iosfwd>

#include "pc/registers.h"
#include "pc/virtual/trace.h"

namespace pc {

std::ostream& operator<<(std::ostream& os, const Registers& registers);
std::ostream& operator<<(std::ostream& os, TraceKind kind);
std::ostream& operator<<(std::ostream& os, const TraceEvent& event);

}  // namespace pc

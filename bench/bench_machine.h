// Benchmark support: the benchmarks' machine.
#pragma once

#include "pc/virtual/machine_binding.h"

namespace bench_support {

// One machine for a benchmark program, bound to its thread (every benchmark
// runs there) from the first use to the end: the tables built once and the
// toolkit's draw page stay on a screen that is still there for the
// benchmarks after them.
inline pc::Machine& bench_machine() {
  static pc::BoundMachine machine;
  return machine;
}

}  // namespace bench_support

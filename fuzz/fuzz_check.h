// A target's assertion: what it checks must hold for every input. A failure
// names the check and aborts, which libFuzzer reports as a crash (and keeps
// the input) and which fails the replay of the regression inputs.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
  }
}

}  // namespace fuzz

// The self-check every edition offers: each known run made, its dump's
// SHA-256 set beside the known one, a line each, then the verdict.
//
//   15dbaef3...444e9c  ticks 12345, 1 frame: as known
//   d356e9a1...562b83  ticks 12345, 100 frames: as known
//   0123abcd...       ticks 0, 1000 frames: DIFFERS, known edc46913...b3af492b
//   mode13: 1 of 3 known runs differs
//
// Built without the C++ library's strings, for DOS.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "host/known_runs.h"
#include "host/sha256.h"

namespace host {

using CheckLine = std::array<char, 192>;  // NUL-terminated

// Makes `run` and adds its final dump to `sum`; false when the program could
// not finish it (its failure status).
using MakeRun = bool (*)(const KnownRun& run, Sha256& sum);
using SayLine = void (*)(const char* line);

// Returns whether every run drew what is known. `name` begins the verdict.
[[nodiscard]] bool self_check(std::span<const KnownRun> runs, const char* name, MakeRun make,
                              SayLine say_line);

// The line of one run: `got` its sum, or null when it could not be made.
[[nodiscard]] CheckLine check_line(const KnownRun& run, const Sha256::Hex* got);
// The last line: "NAME: the 3 known runs are drawn exactly" or how many differ.
[[nodiscard]] CheckLine verdict_line(const char* name, std::size_t differing, std::size_t runs);

}  // namespace host

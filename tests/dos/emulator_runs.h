// Test support: DOS programs run in DOSBox and Bochs, and the native runs
// their dumps are compared with. Every emulator runs under timeout(1) in a
// scratch folder of its own, so that nothing outlives a test and parallel
// runs do not meet.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace dos_tests {

using Bytes = std::vector<unsigned char>;

// A file of the dos preset's build (MODE13.COM, TOUR.COM, BOOT.BIN).
std::filesystem::path dos_program(const std::string& name);

// `binary --headless --ticks T --frames N --dump`, run in `folder`.
Bytes native_dump(const std::string& binary, std::uint32_t ticks, std::uint32_t frames,
                  const std::filesystem::path& folder);

// Runs the DOS commands in DOSBox, drive C: being `folder` (which holds the
// programs), at full speed with no screen or sound; DOSBox then exits.
// False (with what it said) if DOSBox failed or overran `seconds`.
bool run_dosbox(const std::filesystem::path& folder, const std::vector<std::string>& commands,
                int seconds, std::string& said);

struct BochsRun {
  bool finished = false;           // the program exited and Bochs shut down
  std::optional<int> exit_status;  // from the stand-in DOS's exit call
  std::optional<Bytes> file;       // what the program wrote to its file
  bool file_deleted = false;
  std::optional<int> fault;  // the vector of a processor fault that ended it
  // Bochs's count of instructions from power-on to the shutdown (its
  // debugger's tick count; sync=none makes it the same on every host).
  std::optional<std::uint64_t> instructions;
  std::string output;  // all the debug port carried
};

// Boots Bochs from a floppy with BOOT.BIN, the command tail and `program`,
// whose memory block is `paragraphs` long (0: all of conventional memory).
BochsRun run_bochs(const std::filesystem::path& folder, const std::filesystem::path& program,
                   const std::string& command_tail, int seconds, std::uint16_t paragraphs = 0);

// The parts one after another, as a stream writes them (GCC 12 at -O3 warns
// falsely about some string concatenations).
template <typename... Parts>
std::string text(const Parts&... parts) {
  std::ostringstream out;
  (out << ... << parts);
  return out.str();
}

// "" when equal, else where and how they first differ.
std::string difference(const Bytes& expected, const Bytes& actual);

}  // namespace dos_tests

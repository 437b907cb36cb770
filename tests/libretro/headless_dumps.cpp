/*
 * Runs the headless program in a scratch folder to get its dump, and counts the pixels where a
 * core's picture differs from such a dump.
 */
#include "tests/libretro/headless_dumps.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/subprocess.h"

namespace libretro_test {

std::vector<std::uint8_t> headless_dump(std::uint32_t ticks, std::uint64_t frames) {
  const test_support::ScratchFolder folder;
  const test_support::Finished run =
      test_support::run_program({MODE13_BINARY, "--headless", "--ticks", std::to_string(ticks),
                                 "--frames", std::to_string(frames), "--dump", "out.bin"},
                                folder.path());
  EXPECT_EQ(run.status, 0) << run.err;
  return test_support::read_file(folder.path() / "out.bin");
}

std::size_t pixels_unlike(const std::vector<std::uint32_t>& frame,
                          const std::vector<std::uint8_t>& dump) {
  if (frame.size() != dump_pixels || dump.size() != dump_pixels + 768) {
    return dump_pixels;
  }
  std::size_t unlike = 0;
  for (std::size_t i = 0; i < dump_pixels; ++i) {
    // The DAC's three-byte entries follow the 64000 pixels, so a pixel byte of 2 takes its colour
    // from bytes 64006 to 64008.
    const std::size_t entry = dump_pixels + std::size_t{dump[i]} * 3;
    const std::uint32_t p = frame[i];
    // Each shift drops a channel's low two bits, so 0xFC becomes 0x3F; a nonzero top byte also
    // counts as unlike.
    const bool same = (p >> 24) == 0 && ((p >> 18) & 0x3F) == dump[entry] &&
                      ((p >> 10) & 0x3F) == dump[entry + 1] && ((p >> 2) & 0x3F) == dump[entry + 2];
    unlike += same ? 0 : 1;
  }
  return unlike;
}

}  // namespace libretro_test

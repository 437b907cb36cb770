// How many threads a run works with: --threads as given; headless, one a
// core up to 16, or up to 4 when it records a video; a window, one.
#include "host/desktop/run/threads.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct ThreadsCase {
  const char* what;
  bool headless;
  std::optional<std::uint32_t> threads;
  const char* record;
  unsigned expected;  // 0: the usable cores, up to the cap below
  unsigned cap;
};

TEST(RunThreads, FromTheCommandLineTheRecordingAndTheCores) {
  const unsigned cores = host::usable_cores();
  ASSERT_GE(cores, 1U);
  const ThreadsCase cases[] = {
      {"headless", true, std::nullopt, "", 0, 16},
      {"headless, recording a GIF", true, std::nullopt, "show.gif", 0, 16},
      {"headless, recording a video", true, std::nullopt, "show.mp4", 0, 4},
      {"headless, recording an APNG", true, std::nullopt, "show.png", 0, 4},
      {"headless, --threads 1", true, 1U, "", 1, 0},
      {"headless, --threads 40", true, 40U, "", 40, 0},
      {"headless, recording, --threads 12", true, 12U, "show.gif", 12, 0},
      {"window", false, std::nullopt, "", 1, 0},
      {"window, --threads 8", false, 8U, "", 1, 0},
  };
  for (const ThreadsCase& c : cases) {
    host::Options o;
    o.headless = c.headless;
    o.threads = c.threads;
    o.record = c.record;
    const unsigned expected = c.expected != 0 ? c.expected : std::min(cores, c.cap);
    EXPECT_EQ(host::run_threads(o), expected) << c.what;
  }
}

}  // namespace

// The terminal front end where there is no terminal to show the picture in.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/subprocess.h"

namespace {

// Standard output a file (or a pipe): one line that says so, status 1, and
// no file of the run's written.
TEST(TerminalFrontEnd, WithoutATerminalOnStandardOutputOneLineAndStatusOne) {
  const test_support::ScratchFolder folder;
  const auto finished = test_support::run_program(
      {MODE13_BINARY, "--terminal", "--frames", "1", "--dump", "out.bin"}, folder.path());
  EXPECT_EQ(finished.status, 1);
  EXPECT_EQ(std::count(finished.err.begin(), finished.err.end(), '\n'), 1) << finished.err;
  EXPECT_NE(finished.err.find("--terminal needs a terminal on standard output"), std::string::npos)
      << finished.err;
  EXPECT_EQ(finished.out, "");
  EXPECT_TRUE(folder.entries().empty());
}

}  // namespace

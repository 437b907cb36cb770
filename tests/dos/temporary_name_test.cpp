#include "dos/temporary_name.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

TEST(DosTemporaryName, InTheFinalNamesOwnFolderAndDrive) {
  struct Case {
    const char* path;
    const char* temporary;
  };
  const Case cases[] = {
      {"D.BIN", "MODE13.$$$"},
      {"C:D.BIN", "C:MODE13.$$$"},
      {"C:\\OUT\\D.BIN", "C:\\OUT\\MODE13.$$$"},
      {"OUT/SUB/D.BIN", "OUT/SUB/MODE13.$$$"},
      {"\\D.BIN", "\\MODE13.$$$"},
      {"A:\\mode13.$$$", "A:\\MODE13.$$0"},
      {"MODE13.$$", "MODE13.$$$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::array<char, 96> out{};
    ASSERT_TRUE(dos::temporary_name(c.path, out));
    EXPECT_STREQ(out.data(), c.temporary);
  }
}

// The longest name /D takes (80 characters) still has room for its
// temporary in a buffer of 92; one that does not fit is refused, with
// nothing written past the buffer.
TEST(DosTemporaryName, ANameThatDoesNotFitIsRefused) {
  const std::string folder = std::string(69, 'A') + "\\";
  std::array<char, 81> exact{};
  EXPECT_TRUE(dos::temporary_name((folder + "D.BIN").c_str(), exact));
  EXPECT_EQ(std::string(exact.data()), folder + "MODE13.$$$");
  std::array<char, 80> small{};
  EXPECT_FALSE(dos::temporary_name((folder + "D.BIN").c_str(), small));
}

}  // namespace

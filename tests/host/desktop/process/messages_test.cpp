#include "host/desktop/process/messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What a user typed is quoted in one-line messages: nothing in it may end
// the line or reach the terminal as a control sequence, and ordinary text
// (UTF-8 names included) reads as typed.
TEST(Printable, EscapesWhatCouldSplitTheLineOrDriveTheTerminal) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"out.png", "out.png"},
      {"a\nb", "a\\nb"},
      {"a\tb\rc", "a\\tb\\rc"},
      {"\x1b[31mred", "\\e[31mred"},
      {std::string("nul\0here", 8), "nul\\x00here"},
      {"del\x7f", "del\\x7F"},
      {"back\\slash", "back\\\\slash"},
      {"caf\xc3\xa9.png", "caf\xc3\xa9.png"},                              // é: kept
      {"\xe2\x82\xac \xf0\x9f\x98\x80", "\xe2\x82\xac \xf0\x9f\x98\x80"},  // € and an emoji
      {"\xc2\x9b"
       "31m",
       "\\xC2\\x9B31m"},  // U+009B, the C1 CSI
      {"\x9b"
       "31m",
       "\\x9B31m"},                                  // a lone CSI byte
      {"\xc3", "\\xC3"},                             // cut short
      {"\xc0\xaf", "\\xC0\\xAF"},                    // overlong '/'
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // beyond U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::printable(c.text), c.shown) << c.shown;
  }
}

}  // namespace

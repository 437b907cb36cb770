/*
 * Checks the search for a free numbered file name without touching a disk: a predicate says which
 * names are taken, and the lowest free number from 0000 to 9999 must win.
 */
#ifdef MODE13_HAVE_WINDOW

#include "host/desktop/files/numbered_file.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::string first_free_among(const std::set<std::string>& taken) {
  return host::first_free_name("mode13", ".png",
                               [&taken](const std::string& name) { return taken.contains(name); });
}

TEST(NumberedFile, TakesTheFirstNumberNotInUse) {
  EXPECT_EQ(first_free_among({}), "mode13-0000.png");
  EXPECT_EQ(first_free_among({"mode13-0000.png", "mode13-0001.png"}), "mode13-0002.png");
  // A gap is filled: with 0000 and 0002 taken the answer is 0001, not one past the highest.
  EXPECT_EQ(first_free_among({"mode13-0000.png", "mode13-0002.png"}), "mode13-0001.png");
  // The predicate gets the whole name, extension included, so a .gif numbered 0000 leaves the .png
  // free.
  EXPECT_EQ(first_free_among({"mode13-0000.gif"}), "mode13-0000.png");
}

TEST(NumberedFile, NothingWhenAllAreTaken) {
  // Only 9999 reads as free, so the search must reach the last four-digit number.
  const std::string name = host::first_free_name(
      "mode13", ".gif",
      [](const std::string& candidate) { return candidate != "mode13-9999.gif"; });
  EXPECT_EQ(name, "mode13-9999.gif");
  // With 9999 taken too, the result is an empty string, not a five-digit name.
  EXPECT_EQ(host::first_free_name("mode13", ".gif", [](const std::string&) { return true; }), "");
}

}  // namespace

#endif  // MODE13_HAVE_WINDOW

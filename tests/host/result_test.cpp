// What a fallible call returns: its value, or the line that says why not.
#include "host/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

host::Result<std::unique_ptr<int>> made(bool works) {
  if (!works) {
    return host::Failure{"cannot make it: No space left on device"};
  }
  return std::make_unique<int>(42);
}

host::Status done(bool works) {
  if (!works) {
    return host::Failure{"cannot write out.png: Is a directory"};
  }
  return {};
}

TEST(Result, HoldsTheValueOrTheFailuresLine) {
  auto good = made(true);
  ASSERT_TRUE(good);
  EXPECT_TRUE(good.ok());
  EXPECT_EQ(good.error(), "");
  EXPECT_EQ(**good, 42);
  const std::unique_ptr<int> taken = good.take();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 42);

  auto bad = made(false);
  EXPECT_FALSE(bad);
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "cannot make it: No space left on device");
  // No value to read: the access is refused rather than reading what is not there.
  EXPECT_THROW((void)*bad, std::bad_variant_access);
}

TEST(Status, IsSuccessOrTheFailuresLine) {
  const host::Status good = done(true);
  EXPECT_TRUE(good);
  EXPECT_EQ(good.error(), "");
  const host::Status bad = done(false);
  EXPECT_FALSE(bad);
  EXPECT_EQ(bad.error(), "cannot write out.png: Is a directory");
}

}  // namespace

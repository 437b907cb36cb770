// The DOS runtime's snprintf against this machine's C library: the same text
// and the same length for every case, cut to every buffer size.
#include "dos/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int dos_snprintf(char* out, std::size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = dos::format_list(out, size, format, args);
  va_end(args);
  return length;
}

// Both formatters at every size from 0 to two past the whole text: the same
// length, the same bytes up to the NUL, and nothing written past `size`.
template <typename... Args>
void expect_same(const char* format, Args... args) {
  SCOPED_TRACE(format);
  const int whole = std::snprintf(nullptr, 0, format, args...);
  ASSERT_GE(whole, 0);
  EXPECT_EQ(dos_snprintf(nullptr, 0, format, args...), whole);
  for (std::size_t size = 1; size <= static_cast<std::size_t>(whole) + 2; ++size) {
    SCOPED_TRACE(size);
    std::vector<char> expected(size + 4, '#');
    std::vector<char> actual(size + 4, '#');
    EXPECT_EQ(std::snprintf(expected.data(), size, format, args...), whole);
    EXPECT_EQ(dos_snprintf(actual.data(), size, format, args...), whole);
    EXPECT_EQ(std::string(actual.data(), actual.size()),
              std::string(expected.data(), expected.size()));
  }
}

TEST(DosFormat, SignedIntegersAsTheCLibraryWritesThem) {
  struct Case {
    const char* format;
    int value;
  };
  const Case cases[] = {
      {"SCORE %04d", 7}, {"SCORE %04d", 12345}, {"%d", 0},      {"%d", -1},      {"%d", INT_MAX},
      {"%d", INT_MIN},   {"%i", -42},           {"[%6d]", -42}, {"[%-6d]", -42}, {"[%06d]", -42},
      {"[%-06d]", 42},   {"[%+d]", 42},         {"[%+d]", -42}, {"[% d]", 42},   {"[% +5d]", 42},
      {"[%+05d]", 0},    {"[%1d]", 12345},      {"%d%%", 50},
  };
  for (const Case& c : cases) {
    expect_same(c.format, c.value);
  }
  expect_same("%d and %d", 3, -3);
}

TEST(DosFormat, UnsignedAndHexadecimal) {
  struct Case {
    const char* format;
    unsigned value;
  };
  const Case cases[] = {
      {"%u", 0U},         {"%u", UINT_MAX}, {"%x", 0xBEEFU},  {"%X", 0xBEEFU}, {"%08x", 0x3C8U},
      {"[%-8X]", 0x3C8U}, {"%x", 0U},       {"%X", UINT_MAX}, {"[%5u]", 70U},
  };
  for (const Case& c : cases) {
    expect_same(c.format, c.value);
  }
  expect_same("%02x%02x%02x", 1U, 0xABU, 0x3FU);
}

TEST(DosFormat, LongAndSizeModifiers) {
  expect_same("%ld", -2147483647L - 1);
  expect_same("%ld", LONG_MAX);
  expect_same("%lu", ULONG_MAX);
  expect_same("%lx", ULONG_MAX);
  expect_same("[%8lX]", 0xA000UL);
  expect_same("%zu bytes", sizeof(int[1000]));
  expect_same("%zd", static_cast<std::ptrdiff_t>(-64000));
  expect_same("%zx", static_cast<std::size_t>(64768));
}

TEST(DosFormat, CharactersStringsAndWidths) {
  struct Case {
    const char* format;
    const char* text;
  };
  const Case cases[] = {
      {"%s", ""},         {"%s", "MODE13"},   {"[%8s]", "FADE"},     {"[%-8s]", "FADE"},
      {"[%2s]", "PAINT"}, {"100%% %s", "ok"}, {"no conversion", ""},
  };
  for (const Case& c : cases) {
    expect_same(c.format, c.text);
  }
  expect_same("%s: %s", "SCORE", "cannot create D.BIN");
  expect_same("%c", 'A');
  expect_same("[%3c|%-3c]", 'x', 'y');
  expect_same("%c%c%c", 'E', 'S', 'C');
  expect_same("[%*d]", 6, 42);
  expect_same("[%*d]", -6, 42);
  expect_same("[%-*s]", 7, "BALL");
  expect_same("[%0*d]", 5, -3);
}

// Past what the C library defines for a buffer: nothing written at size 0,
// and with a null pointer only the length.
TEST(DosFormat, SizeZeroWritesNothing) {
  char byte = '#';
  EXPECT_EQ(dos_snprintf(&byte, 0, "SCORE %04d", 9), 10);
  EXPECT_EQ(byte, '#');
  EXPECT_EQ(dos_snprintf(nullptr, 0, "%s", "twelve chars"), 12);
}

// What it does not convert it writes as it stands and takes no argument, so
// that the arguments after it are still read in their places; a null string
// is written as the C library here writes one.
TEST(DosFormat, WhatItDoesNotConvertStandsAsWritten) {
  struct Case {
    const char* format;
    const char* text;
  };
  const Case cases[] = {
      {"%f|%d", "%f|7"},   {"%.2s|%d", "%.2s|7"}, {"%p|%d", "%p|7"},        {"%5|%d", "%5|7"},
      {"%hd|%d", "%hd|7"}, {"end %", "end %"},    {"end %-05", "end %-05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    char out[32] = {};
    EXPECT_EQ(dos_snprintf(out, sizeof out, c.format, 7), static_cast<int>(std::strlen(c.text)));
    EXPECT_STREQ(out, c.text);
  }
  char out[16] = {};
  EXPECT_EQ(dos_snprintf(out, sizeof out, "[%s]", static_cast<const char*>(nullptr)), 8);
  EXPECT_STREQ(out, "[(null)]");
}

}  // namespace

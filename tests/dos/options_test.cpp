/*
 * Feeds command tails to dos::parse_options, compares the error text and option fields that come
 * back, and checks the layout of dos::help_text. The parse helper supplies the program name that
 * some messages quote. The tests pin the exact wording, the accepted ranges and spellings, and
 * where a tail ends, so a changed message or an added help line must be changed here too. They
 * share no state and can run in any order.
 */
#include "dos/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Called with a literal, the tail is a temporary that is gone when the calling statement ends.
// Tests that keep the result and read error or dump later need both to point somewhere other than
// into the tail.
dos::ParsedOptions parse(const std::string& tail, const char* name = "MODE13") {
  return dos::parse_options({tail.data(), tail.size()}, name);
}

TEST(DosOptions, NoneGivenMeansARealRun) {
  for (const char* tail : {"", "   ", " \r", "\r /X"}) {
    SCOPED_TRACE(tail);
    const dos::ParsedOptions p = parse(tail);
    // STREQ fails on a null pointer, so "no error" has to be an empty string; the same holds for a
    // dump that was not given.
    EXPECT_STREQ(p.error, "");
    EXPECT_FALSE(p.options.help);
    EXPECT_FALSE(p.options.ticks_given);
    EXPECT_FALSE(p.options.frames_given);
    EXPECT_STREQ(p.options.dump, "");
    EXPECT_FALSE(p.options.self_check);
    EXPECT_FALSE(p.options.literal);
  }
}

TEST(DosOptions, ValuesFollowAfterBlanksAColonOrNothing) {
  // The three tails spell the same options: slash or dash, either case, the value after blanks, a
  // tab, a colon or nothing. The trailing carriage return and blanks must not end up in the file
  // name.
  for (const char* tail : {" /T 12345 /F 100 /D OUT.BIN", " /t12345 /f:100 /dOUT.BIN\r",
                           "\t-T:12345\t-F 100 -D\tOUT.BIN  "}) {
    SCOPED_TRACE(tail);
    const dos::ParsedOptions p = parse(tail);
    EXPECT_STREQ(p.error, "");
    EXPECT_TRUE(p.options.ticks_given);
    EXPECT_EQ(p.options.ticks, 12345U);
    EXPECT_TRUE(p.options.frames_given);
    EXPECT_EQ(p.options.frames, 100U);
    EXPECT_STREQ(p.options.dump, "OUT.BIN");
  }
}

TEST(DosOptions, TheNumbersRanges) {
  EXPECT_EQ(parse(" /T 0").options.ticks, 0U);
  EXPECT_EQ(parse(" /T 4294967295").options.ticks, 4294967295U);
  EXPECT_EQ(parse(" /F 1").options.frames, 1U);
  EXPECT_EQ(parse(" /F 4294967295").options.frames, 4294967295U);
  EXPECT_TRUE(parse(" /?").options.help);
  EXPECT_TRUE(parse(" /T 5 /?").options.help);
  EXPECT_TRUE(parse(" /S").options.self_check);
  EXPECT_TRUE(parse(" -s").options.self_check);
  EXPECT_TRUE(parse(" /X").options.text_at_exit);
  EXPECT_TRUE(parse(" /F 3 -x").options.text_at_exit);
  EXPECT_FALSE(parse(" /F 3").options.text_at_exit);
  EXPECT_TRUE(parse(" /L").options.literal);
  EXPECT_TRUE(parse(" /F 3 -l /D X").options.literal);
  EXPECT_FALSE(parse(" /F 3 /X").options.literal);
}

// NAME /? in an 80-column DOS box: every line within 79 columns (the 80th
// would wrap on some screens; the usage after a name of 8 characters, as
// DOS's are), /X and /S for every program, /L only for a program with a
// fast path, in its usage and its lines.
TEST(DosOptions, HelpListsWhatTheProgramHasWithinSeventyNineColumns) {
  for (const bool fast_path : {true, false}) {
    SCOPED_TRACE(fast_path ? "a fast path" : "no fast path");
    const dos::HelpText help = dos::help_text(fast_path);
    EXPECT_LE(std::strlen(help.usage) + 8, 79U) << help.usage;
    EXPECT_EQ(std::strstr(help.usage, " [/X]") != nullptr, true) << help.usage;
    EXPECT_EQ(std::strstr(help.usage, " [/L]") != nullptr, fast_path) << help.usage;
    EXPECT_EQ(std::strstr(help.usage, " [/S]") != nullptr, true) << help.usage;
    bool tells_x = false;
    bool tells_l = false;
    bool tells_s = false;
    std::size_t lines = 0;
    for (const char* const* line = help.lines; *line != nullptr; ++line) {
      EXPECT_LE(std::strlen(*line), 79U) << *line;
      tells_x = tells_x || std::strncmp(*line, "  /X ", 5) == 0;
      // This matches anywhere in the line, so a program without a fast path may not mention /L or
      // the word literal even in passing; /X and /S must start a line.
      tells_l = tells_l || std::strstr(*line, "/L") != nullptr ||
                std::strstr(*line, "literal") != nullptr;
      tells_s = tells_s || std::strncmp(*line, "  /S ", 5) == 0;
      ++lines;
    }
    EXPECT_TRUE(tells_x);
    EXPECT_EQ(tells_l, fast_path);
    EXPECT_TRUE(tells_s);
    // /L's two lines, and nothing else, apart.
    EXPECT_EQ(lines, fast_path ? 11U : 9U);
  }
}

TEST(DosOptions, ABadTailIsOneLineNamingTheOption) {
  struct Case {
    const char* tail;
    const char* error;
  };
  // 4294967296 is 2^32, which would wrap to 0 in 32 bits, and the long run of nines overflows 64
  // bits too. Letters are reported in uppercase after a slash, however they were typed. A byte
  // such as escape or E9h is left out of the message. Repeating an option is an error even with
  // the same value.
  const Case cases[] = {
      {" /T", "/T takes a whole number from 0 to 4294967295"},
      {" /T 4294967296", "/T takes a whole number from 0 to 4294967295"},
      {" /T -1", "/T takes a whole number from 0 to 4294967295"},
      {" /T 12x", "/T takes a whole number from 0 to 4294967295"},
      {" /F 0", "/F takes a whole number from 1 to 4294967295"},
      {" /F 99999999999999999999", "/F takes a whole number from 1 to 4294967295"},
      {" /D", "/D takes a file name of 1 to 80 characters"},
      {" /Q", "unknown option /Q; MODE13 /? lists them"},
      {" /z", "unknown option /Z; MODE13 /? lists them"},
      {" /\x1b[2J", "unknown option; MODE13 /? lists them"},
      {" /\xe9", "unknown option; MODE13 /? lists them"},
      {" T 5", "options start with a slash; MODE13 /? lists them"},
      {" /", "options start with a slash; MODE13 /? lists them"},
      {" /T 1 /T 2", "/T given more than once; MODE13 /? lists the options"},
      {" /t1 /F 5 -T:1", "/T given more than once; MODE13 /? lists the options"},
      {" /F 5 /F 5", "/F given more than once; MODE13 /? lists the options"},
      {" /D A.BIN /d B.BIN", "/D given more than once; MODE13 /? lists the options"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    EXPECT_STREQ(parse(c.tail).error, c.error);
  }
  // One character past the limit; substr(1) drops one and leaves the 80 that are accepted.
  const std::string long_name(81, 'A');
  EXPECT_STREQ(parse(" /D " + long_name).error, "/D takes a file name of 1 to 80 characters");
  EXPECT_STREQ(parse(" /D " + long_name.substr(1)).options.dump, long_name.substr(1).c_str());
}

// Every program built for DOS reads these options: a bad one sends the user
// to that program's own /?, not to MODE13's.
TEST(DosOptions, ABadOptionNamesTheProgramWhoseHelpListsThem) {
  struct Case {
    const char* name;
    const char* tail;
    const char* error;
  };
  // The range error quotes no program name, while the others here do. The 15-character name makes
  // for long messages, which must still come out whole.
  const Case cases[] = {
      {"FADE", " /Q", "unknown option /Q; FADE /? lists them"},
      {"PAINT", " /\x01", "unknown option; PAINT /? lists them"},
      {"SHAPES", " F 5", "options start with a slash; SHAPES /? lists them"},
      {"BALL", " /F 1 /F 2", "/F given more than once; BALL /? lists the options"},
      {"FADE", " /F 0", "/F takes a whole number from 1 to 4294967295"},
      {"ABCDEFGHIJKLMNO", " /Q", "unknown option /Q; ABCDEFGHIJKLMNO /? lists them"},
      {"ABCDEFGHIJKLMNO", " /D 1 /D 2",
       "/D given more than once; ABCDEFGHIJKLMNO /? lists the options"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    EXPECT_STREQ(parse(c.tail, c.name).error, c.error);
  }
}

TEST(DosOptions, TheTailEndsAtItsCarriageReturnOrItsLength) {
  const std::string tail = " /F 7\r /T 9";
  const dos::ParsedOptions p = parse(tail);
  EXPECT_EQ(p.options.frames, 7U);
  EXPECT_FALSE(p.options.ticks_given);
  const std::string cut = " /F 72";
  // A length of 5 covers " /F 7"; the 2 after it is in memory but outside the tail, so a parser
  // that read on would return 72.
  EXPECT_EQ(dos::parse_options({cut.data(), 5}, "MODE13").options.frames, 7U);
}

}  // namespace

#include "host/desktop/command_line/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace {

using test_support::run_program;
using test_support::ScratchFolder;

host::Parsed parse(std::vector<const char*> args) {
  args.insert(args.begin(), "mode13");
  return host::parse_command_line(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, DefaultsAndAcceptedValues) {
  const host::Parsed none = parse({});
  ASSERT_FALSE(none.exit_status);
  EXPECT_FALSE(none.options.headless);
  EXPECT_FALSE(none.options.frames);
  EXPECT_FALSE(none.options.ticks);
  EXPECT_EQ(none.options.fps, host::default_fps);
  EXPECT_FALSE(none.options.plain);
  EXPECT_FALSE(none.options.threads);

  const host::Parsed full =
      parse({"--headless", "--frames", "4294967295", "--ticks", "0", "--fps", "max", "--dump",
             "a.bin", "--screenshot", "a.png", "--stats", "--plain"});
  ASSERT_FALSE(full.exit_status);
  EXPECT_TRUE(full.options.headless);
  EXPECT_EQ(full.options.frames, 4294967295U);
  EXPECT_EQ(full.options.ticks, 0U);
  EXPECT_FALSE(full.options.fps);  // max: unpaced
  EXPECT_EQ(full.options.dump, "a.bin");
  EXPECT_EQ(full.options.screenshot, "a.png");
  EXPECT_TRUE(full.options.stats);
  EXPECT_TRUE(full.options.plain);

  const host::Parsed edges = parse({"--frames", "1", "--ticks", "4294967295", "--fps", "10000"});
  ASSERT_FALSE(edges.exit_status);
  EXPECT_EQ(parse({"--threads", "1"}).options.threads, 1U);
  EXPECT_EQ(parse({"--threads", "64"}).options.threads, 64U);
  EXPECT_EQ(edges.options.frames, 1U);
  EXPECT_EQ(edges.options.ticks, 4294967295U);
  EXPECT_EQ(edges.options.fps, 10000U);
}

// --scale takes a whole number or fit (the largest whole scale, as with no
// --scale); --any-scale is apart from it, so that a fixed first size can
// still grow freely.
TEST(CommandLine, ScaleIsANumberOrFit) {
  const struct {
    std::vector<const char*> args;
    std::uint32_t scale;
    bool any_scale;
  } cases[] = {
      {{}, 0, false},
      {{"--scale", "fit"}, 0, false},
      {{"--scale=fit", "--any-scale"}, 0, true},
      {{"--scale", "1"}, 1, false},
      {{"--scale", "64", "--any-scale"}, 64, true},
  };
  for (const auto& c : cases) {
    const host::Parsed parsed = parse(c.args);
    ASSERT_FALSE(parsed.exit_status);
    EXPECT_EQ(parsed.options.scale, c.scale);
    EXPECT_EQ(parsed.options.any_scale, c.any_scale);
  }
}

// --terminal alone, or =exact; the option after it is no value of its own.
TEST(CommandLine, TerminalTakesNothingOrExact) {
  const host::Parsed plain = parse({"--terminal", "--frames", "3"});
  ASSERT_FALSE(plain.exit_status);
  EXPECT_TRUE(plain.options.terminal);
  EXPECT_FALSE(plain.options.terminal_exact);
  EXPECT_EQ(plain.options.frames, 3U);

  const host::Parsed exact = parse({"--terminal=exact"});
  ASSERT_FALSE(exact.exit_status);
  EXPECT_TRUE(exact.options.terminal);
  EXPECT_TRUE(exact.options.terminal_exact);

  EXPECT_FALSE(parse({}).options.terminal);

  // The window's own options do nothing there, and say so.
  const host::Parsed scaled = parse({"--terminal", "--scale", "3"});
  ASSERT_FALSE(scaled.exit_status);
  ASSERT_EQ(scaled.warnings.size(), 1U);
  EXPECT_NE(scaled.warnings[0].find("--scale is for the window only; the terminal shows"),
            std::string::npos)
      << scaled.warnings[0];
}

// --terminal's modes, alone or with commas: exact, half, 256; exact and 256
// contradict each other, and nothing else is a mode.
TEST(CommandLine, TerminalModes) {
  const struct {
    const char* arg;
    bool ok;
    bool exact;
    bool half;
    bool colours_256;
  } cases[] = {
      {"--terminal=half", true, false, true, false},
      {"--terminal=256", true, false, false, true},
      {"--terminal=half,256", true, false, true, true},
      {"--terminal=256,half", true, false, true, true},
      {"--terminal=exact,half", true, true, true, false},
      {"--terminal=exact,256", false, false, false, false},
      {"--terminal=half,half", false, false, false, false},
      {"--terminal=half,", false, false, false, false},
      {"--terminal=,half", false, false, false, false},
      {"--terminal=quarter", false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    testing::internal::CaptureStderr();
    const host::Parsed parsed = parse({c.arg});
    const std::string err = testing::internal::GetCapturedStderr();
    if (!c.ok) {
      EXPECT_EQ(parsed.exit_status, host::exit_usage);
      EXPECT_EQ(err.rfind("mode13: --terminal takes nothing or =exact, =half, =256", 0), 0U) << err;
      continue;
    }
    ASSERT_FALSE(parsed.exit_status) << err;
    EXPECT_TRUE(parsed.options.terminal);
    EXPECT_EQ(parsed.options.terminal_exact, c.exact);
    EXPECT_EQ(parsed.options.terminal_half, c.half);
    EXPECT_EQ(parsed.options.terminal_256, c.colours_256);
  }
}

// Bad input: one clear line on stderr naming the option, exit status 2, and
// no file written.
bool only_its_end_is_a_control_character(const std::string& line) {
  return !line.empty() && line.back() == '\n' &&
         std::none_of(line.begin(), line.end() - 1, [](char c) {
           const auto byte = static_cast<unsigned char>(c);
           return byte < 0x20 || byte == 0x7F;
         });
}

TEST(CommandLine, BadInputGetsOneLineStatusTwoAndNoFile) {
  const struct {
    std::vector<std::string> args;
    const char* named;
  } cases[] = {
      {{"--frames", "0"}, "--frames"},
      {{"--frames", "-1"}, "--frames"},
      {{"--frames", "abc"}, "--frames"},
      {{"--frames", "99999999999"}, "--frames"},
      {{"--frames", "12x"}, "--frames"},
      {{"--frames", ""}, "--frames takes a whole number from 1 to 4294967295, not ''"},
      {{"--ticks", ""}, "--ticks takes a whole number from 0 to 4294967295, not ''"},
      {{"--ticks", "4294967296"}, "--ticks"},
      {{"--ticks", "-5"}, "--ticks"},
      {{"--fps", "0"}, "--fps"},
      {{"--fps", "10001"}, "--fps"},
      {{"--fps", "fast"}, "--fps"},
      {{"--scale", "0"}, "--scale takes a whole number from 1 to 64 or fit, not '0'"},
      {{"--scale", "65"}, "--scale"},
      {{"--scale", "Fit"}, "--scale"},
      {{"--threads", "0"}, "--threads"},
      {{"--threads", "65"}, "--threads"},
      {{"--video-scale", "0"}, "--video-scale takes a whole number from 1 to 16, not '0'"},
      {{"--video-scale", "17"}, "--video-scale"},
      {{"--record-format", "png"}, "--record-format takes gif, mp4, webm, mkv or apng, not 'png'"},
      {{"--colour"}, "no such option or argument: '--colour'"},
      {{"--frames", "2", "--frames", "3"}, "--frames given more than once"},
      {{"--ticks"}, "--ticks takes a value"},
      {{"stray"}, "stray"},
      // An empty name, as an unset shell variable gives.
      {{"--screenshot", ""}, "--screenshot"},
      {{"--record", ""}, "--record"},
      {{"--dump", ""}, "--dump"},
      // One file for two outputs: one of them would be lost.
      {{"--screenshot", "out.bin"}, "--screenshot and --dump"},
      {{"--record", "./out.bin"}, "--record and --dump"},
      {{"--record", "sub/../out.bin"}, "--record and --dump"},
      // Control characters are shown escaped, in one line.
      {{"--frames", "1\n2"}, "'1\\n2'"},
      {{"--fps", "\x1b[2J"}, "'\\e[2J'"},
      {{"stray\nline"}, "stray\\nline"},
      {{"--terminal"}, "--terminal"},
      {{"--terminal=fancy"}, "--terminal"},
      // --at N belongs to the --screenshot before it, one each.
      {{"--at", "3"}, "--at N follows the --screenshot FILE it is for"},
      {{"--at", "3", "--screenshot", "a.png"}, "--at N follows the --screenshot FILE it is for"},
      {{"--screenshot", "a.png", "--at", "0"}, "--at takes a whole number from 1 to 4294967295"},
      {{"--screenshot", "a.png", "--at", "4294967296"}, "--at takes a whole number"},
      {{"--screenshot", "a.png", "--at"}, "--at takes a value"},
      {{"--screenshot", "a.png", "--at", "2", "--at", "3"},
       "--screenshot a.png has more than one --at"},
      {{"--screenshot", "a.png", "--screenshot", "b.png"},
       "--screenshot without --at (the final screen) given more than once"},
      {{"--screenshot", "a.png", "--at", "2", "--screenshot", "a.png", "--at", "3"},
       "--screenshot --at 2 and --screenshot --at 3 name the same file"},
      {{"--screenshot", "a.png", "--screenshot", "a.png", "--at", "3"},
       "--screenshot and --screenshot --at 3 name the same file"},
      {{"--screenshot", "out.bin", "--at", "2"},
       "--dump and --screenshot --at 2 name the same file"},
      {{"--screenshot", "", "--at", "2"}, "--screenshot takes a file name, not ''"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const ScratchFolder folder;
    std::filesystem::create_directory(folder.path() / "sub");
    std::vector<std::string> argv = {MODE13_BINARY, "--headless", "--dump", "out.bin"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto finished = run_program(argv, folder.path());
    EXPECT_EQ(finished.status, host::exit_usage);
    EXPECT_EQ(std::count(finished.err.begin(), finished.err.end(), '\n'), 1) << finished.err;
    EXPECT_NE(finished.err.find(c.named), std::string::npos) << finished.err;
    EXPECT_TRUE(only_its_end_is_a_control_character(finished.err)) << finished.err;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"sub"});
  }
}

// Two outputs are one file when their paths lead to it, however written.
TEST(CommandLine, OutputsThatLeadToOneFileAreRefused) {
  const ScratchFolder folder;
  const std::filesystem::path f = folder.path();
  std::filesystem::create_directory(f / "sub");
  std::ofstream(f / "old.bin") << "old";
  std::filesystem::create_hard_link(f / "old.bin", f / "hard.bin");
  std::filesystem::create_symlink("old.bin", f / "soft.bin");
  std::filesystem::create_symlink("sub/new.bin", f / "to_new.bin");
  const struct {
    const char* dump;
    const char* other;
  } cases[] = {
      {"old.bin", "hard.bin"},
      {"old.bin", "soft.bin"},
      {"to_new.bin", "sub/new.bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dump) + " " + c.other);
    const auto finished = run_program(
        {MODE13_BINARY, "--headless", "--frames", "1", "--dump", c.dump, "--screenshot", c.other},
        f);
    EXPECT_EQ(finished.status, host::exit_usage);
    EXPECT_EQ(std::count(finished.err.begin(), finished.err.end(), '\n'), 1) << finished.err;
    EXPECT_NE(finished.err.find("name the same file"), std::string::npos) << finished.err;
    EXPECT_EQ(test_support::read_file(f / "old.bin").size(), 3U);
    EXPECT_FALSE(std::filesystem::exists(f / "sub" / "new.bin"));
  }
}

TEST(CommandLine, HelpAndVersionEndAtOnceWithStatusZero) {
  const ScratchFolder folder;
  const auto help = run_program({MODE13_BINARY, "--help"}, folder.path());
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--headless", "--frames", "--ticks", "--fps", "--scale", "--aspect",
                             "--scanlines", "--fullscreen", "--screenshot", "--record",
                             "--every-frame", "--dump", "--stats", "--plain", "--threads"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(help.out, host::help_text());
  EXPECT_EQ(run_program({MODE13_BINARY, "-h"}, folder.path()).out, help.out);
  const auto version = run_program({MODE13_BINARY, "--version"}, folder.path());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("mode13 ", 0), 0U) << version.out;
}

// The help fits a terminal of 80 columns, tells the window's keys and
// points to the docs.
TEST(CommandLine, HelpFitsEightyColumnsAndTellsTheKeys) {
  const std::string help = host::help_text();
  std::size_t start = 0;
  int lines = 0;
  while (start < help.size()) {
    const std::size_t end = help.find('\n', start);
    const std::string line = help.substr(start, end - start);
    EXPECT_LE(line.size(), 80U) << line;
    EXPECT_EQ(line.find('\t'), std::string::npos) << line;
    ++lines;
    start = end == std::string::npos ? help.size() : end + 1;
  }
  EXPECT_GT(lines, 20);
  const std::size_t keys = help.find("Keys in the window");
  ASSERT_NE(keys, std::string::npos);
  for (const char* key : {"Esc", "F5", "Alt+Pause", "F10", "F4", "Shift+F4", "F12", "F9", "F11",
                          "Alt+Enter", "F8", "F7"}) {
    EXPECT_NE(help.find(key, keys), std::string::npos) << key;
  }
  EXPECT_NE(help.find("docs/window.md"), std::string::npos);
}

// Options that would not do what they seem to get one line each, and the
// run goes on: its files are still exactly what was asked for.
TEST(CommandLine, OptionsThatDoNothingHereAreWarnedAboutInOneLine) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--headless", "--dump", "a.bin", "--scale", "3"}, "--scale is for the window only"},
      {{"--headless", "--dump", "a.bin", "--aspect", "--fullscreen"},
       "--aspect, --fullscreen are for the window only"},
      {{"--headless", "--dump", "a.bin", "--scanlines"}, "--scanlines is for the window only"},
      {{"--headless", "--dump", "a.bin", "--any-scale"}, "--any-scale is for the window only"},
      {{"--headless", "--dump", "a.bin", "--capture-dir", "shots"},
       "--capture-dir is for F12 and F9 in the window and the terminal"},
      {{"--headless"}, "writes nothing"},
      {{"--headless", "--fps", "max"}, "writes nothing"},
      {{"--headless", "--screenshot", "shot.gif"}, "does not end in .png"},
      {{"--headless", "--record", "show.jpg"}, "does not end in .gif (nor .mp4"},
      {{"--headless", "--dump", "a.bin", "--every-frame"}, "there is no --record"},
      {{"--headless", "--record", "a.gif", "--video-scale", "2"}, "this run makes none"},
      {{"--headless", "--dump", "a.bin", "--video-scale", "2"}, "this run makes none"},
      {{"--headless", "--dump", "a.bin", "--start-frame", "5", "--paused"},
       "--start-frame and --paused are for the window and the terminal"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) {
      joined += a + " ";
    }
    SCOPED_TRACE(joined);
    const ScratchFolder folder;
    std::vector<std::string> argv = {MODE13_BINARY, "--frames", "1"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto finished = run_program(argv, folder.path());
    EXPECT_EQ(finished.status, 0);
    EXPECT_EQ(std::count(finished.err.begin(), finished.err.end(), '\n'), 1) << finished.err;
    EXPECT_NE(finished.err.find(c.says), std::string::npos) << finished.err;
  }
  // Upper-case extensions are the same kinds; a usual run says nothing.
  for (const std::vector<std::string>& quiet :
       {std::vector<std::string>{"--screenshot", "SHOT.PNG", "--record", "show.Gif"},
        std::vector<std::string>{"--dump", "a.bin", "--every-frame", "--record", "b.gif"},
        // A video recording takes the video's scale and the 4:3 shape.
        std::vector<std::string>{"--record", "b.apng", "--video-scale", "2", "--aspect"}}) {
    const ScratchFolder folder;
    std::vector<std::string> argv = {MODE13_BINARY, "--headless", "--frames", "1"};
    argv.insert(argv.end(), quiet.begin(), quiet.end());
    const auto finished = run_program(argv, folder.path());
    EXPECT_EQ(finished.status, 0);
    EXPECT_EQ(finished.err, "");
  }
}

}  // namespace

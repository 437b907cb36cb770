// The settings file: good files and the options they give (the command line
// winning), bad ones and their one line, what the window writes back, and
// the folder F12 and F9 write in.
#include "host/desktop/command_line/config_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "host/desktop/command_line/config_options.h"
#include "tests/support/subprocess.h"

namespace {

using test_support::run_program;
using test_support::ScratchFolder;

void write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string read(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = test_support::read_file(path);
  return {bytes.begin(), bytes.end()};
}

// A home folder of the test's own, its settings in home/.config.
class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("HOME", home_.path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  [[nodiscard]] std::filesystem::path file(const std::string& name = "mode13") const {
    return home_.path() / ".config" / (name + ".conf");
  }
  static host::Parsed parse(std::vector<const char*> args,
                            const host::Identity& identity = host::mode13_identity()) {
    args.insert(args.begin(), "mode13");
    return host::parse_with_config(static_cast<int>(args.size()), args.data(), identity);
  }

  ScratchFolder home_;
};

// Each fault is one line naming the file (the home folder as ~), the line
// and what is wrong, and the run ends with status 2 before anything is
// made.
TEST_F(ConfigFile, AFaultIsOneLineNamingTheFileAndLine) {
  const std::string long_line = "# " + std::string(4095, 'x');
  const struct {
    std::string text;
    const char* says;
  } cases[] = {
      {"scal = 4\n", "mode13.conf:1: unknown key 'scal'"},
      {"# mine\n\nscale = 3\nscal = 4\n", "mode13.conf:4: unknown key 'scal'"},
      {"--scale = 3\n", ":1: unknown key '--scale' (keys are written without --)"},
      {"scale = x\n", ":1: scale takes a whole number from 1 to 64 or fit, not 'x'"},
      {"scale =\n", ":1: scale takes a value"},
      {"fps = 0\n", ":1: fps takes a whole number from 1 to 10000 or max, not '0'"},
      {"record-format = png\n", ":1: record-format takes gif, mp4, webm, mkv or apng, not 'png'"},
      {"aspect = maybe\n", ":1: aspect takes true or false (yes or no, on or off, 1 or 0)"},
      {"capture-dir =\n", ":1: capture-dir takes a value"},
      {"fps 35\n", ":1: no '=' (a setting is key = value)"},
      {"= 3\n", ":1: no key before '='"},
      {"fps = 35\nscale = 2\nfps = 36\n", ":3: 'fps' given again (first on line 1)"},
      {"help = true\n", ":1: 'help' is for the command line only"},
      {"version = 1\n", ":1: 'version' is for the command line only"},
      {"frames = 5\n", ":1: 'frames' is for the command line only"},
      {"screenshot = a.png\n", ":1: 'screenshot' is for the command line only"},
      {"no-config = true\n", ":1: 'no-config' is for the command line only"},
      {"scale = 2\n" + long_line + "x\n", ":2: a line longer than 4096 bytes"},
      {std::string("scale = 2\n\x7f"
                   "ELF\x02\x01\x01\0\0\0",
                   14),
       ":2: a control character (0x7F)"},
      {std::string("PK\x03\x04\0\0", 6), ":1: a control character (0x03)"},
      {std::string("scale = 3 \0", 11), ":1: not a text file (a NUL byte)"},
      {"capture-dir = caf\xe9\n", ":1: not UTF-8 text"},
      {"capture-dir = \xed\xa0\x80\n", ":1: not UTF-8 text"},  // a surrogate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    write(file(), c.text);
    const auto finished =
        run_program({MODE13_BINARY, "--headless", "--frames", "1", "--dump", "out.bin"},
                    home_.path(), {"HOME=" + home_.path().string(), "XDG_CONFIG_HOME="});
    EXPECT_EQ(finished.status, 2);
    EXPECT_EQ(finished.err.rfind("mode13: ~/.config/mode13.conf:", 0), 0U) << finished.err;
    EXPECT_NE(finished.err.find(c.says), std::string::npos) << finished.err;
    EXPECT_EQ(std::count(finished.err.begin(), finished.err.end(), '\n'), 1) << finished.err;
    EXPECT_FALSE(std::filesystem::exists(home_.path() / "out.bin"));
  }
  // A folder where the file would be cannot be read.
  std::filesystem::remove(file());
  std::filesystem::create_directories(file());
  const auto folder = run_program({MODE13_BINARY, "--headless", "--frames", "1"}, home_.path(),
                                  {"HOME=" + home_.path().string(), "XDG_CONFIG_HOME="});
  EXPECT_EQ(folder.status, 2);
  EXPECT_EQ(folder.err, "mode13: cannot read ~/.config/mode13.conf: Is a directory\n");
}

// A settings file behind a folder the user may not search cannot be seen
// and is as none (a HOME of another user's); one that is there but cannot
// be read is a fault to mend.
TEST_F(ConfigFile, AFileThatCannotBeSeenIsNoneAndOneThatCannotBeReadAFault) {
  write(file(), "scale = 2\n");
  const bool root = geteuid() == 0;
  const ScratchFolder work;
  const auto run = [&] {
    test_support::Launch launch{
        .argv = {MODE13_BINARY, "--headless", "--frames", "1", "--dump", "out.bin"},
        .folder = work.path(),
        .extra_env = {"HOME=" + home_.path().string(), "XDG_CONFIG_HOME="},
        .unprivileged = root};
    return run_program(launch);
  };
  namespace fs = std::filesystem;
  fs::permissions(home_.path(), fs::perms::none);
  const auto unseen = run();
  fs::permissions(home_.path(), fs::perms::owner_all);
  EXPECT_EQ(unseen.status, 0) << unseen.err;
  EXPECT_EQ(unseen.err, "");
  EXPECT_TRUE(fs::exists(work.path() / "out.bin"));

  // The folders open to all, the file to no one (root reads any file).
  if (!root) {
    fs::permissions(home_.path(), fs::perms::all);
    fs::permissions(file().parent_path(), fs::perms::all);
  } else {
    fs::permissions(home_.path(), fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(file().parent_path(), fs::perms::owner_all | fs::perms::others_exec);
  }
  fs::permissions(file(), fs::perms::none);
  fs::remove(work.path() / "out.bin");
  const auto unreadable = run();
  fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(unreadable.status, 2);
  EXPECT_EQ(unreadable.err, "mode13: cannot read ~/.config/mode13.conf: Permission denied\n");
  EXPECT_FALSE(fs::exists(work.path() / "out.bin"));
}

// A good file gives its options to every run; the command line wins over
// it, a flag included (--aspect=false); --no-config and --help leave the
// file unread, and a bad file does not stop them.
TEST_F(ConfigFile, AGoodFileGivesItsOptionsAndTheCommandLineWins) {
  write(file(),
        "# what I like\n"
        "\n"
        "  scale = 3  \n"
        "aspect = yes\r\n"
        "fps=max\n"
        "record-format = mp4\n"
        "capture-dir = ~/shots\n"
        "threads = 2\n"
        "\tstats = on\n");
  const host::Parsed read = parse({});
  ASSERT_FALSE(read.exit_status);
  EXPECT_EQ(read.options.scale, 3U);
  EXPECT_TRUE(read.options.aspect);
  EXPECT_FALSE(read.options.fps);
  EXPECT_EQ(read.options.record_format, host::RecordingFormat::mp4);
  EXPECT_EQ(read.options.capture_dir, (home_.path() / "shots").string());
  EXPECT_EQ(read.options.threads, 2U);
  EXPECT_TRUE(read.options.stats);
  EXPECT_EQ(read.options.config, file().string());
  EXPECT_TRUE(read.warnings.empty());  // the file's window options warn of nothing

  const host::Parsed given =
      parse({"--scale", "fit", "--fps=30", "--aspect=false", "--capture-dir", "here"});
  ASSERT_FALSE(given.exit_status);
  EXPECT_EQ(given.options.scale, 0U);
  EXPECT_EQ(given.options.fps, 30U);
  EXPECT_FALSE(given.options.aspect);
  EXPECT_EQ(given.options.capture_dir, "here");
  EXPECT_TRUE(given.options.stats);

  const host::Parsed none = parse({"--no-config"});
  ASSERT_FALSE(none.exit_status);
  EXPECT_EQ(none.options.scale, 0U);
  EXPECT_FALSE(none.options.aspect);
  EXPECT_TRUE(none.options.config.empty());

  write(file(), "scal = 3\n");
  EXPECT_FALSE(parse({"--no-config"}).exit_status);
  EXPECT_EQ(parse({"--version"}).exit_status, host::exit_ok);
  EXPECT_EQ(parse({}).exit_status, host::exit_usage);

  // No file: nothing given, and the window may make one.
  std::filesystem::remove(file());
  const host::Parsed missing = parse({});
  ASSERT_FALSE(missing.exit_status);
  EXPECT_EQ(missing.options.config, file().string());

  // XDG_CONFIG_HOME, when absolute, holds the file instead.
  const std::filesystem::path xdg = home_.path() / "xdg";
  write(xdg / "mode13.conf", "scale = 5\n");
  setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  EXPECT_EQ(parse({}).options.scale, 5U);
  setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(parse({}).options.scale, 0U);
}

// A program on the runner reads its own NAME.conf, with its own keys: one
// without a faster path has no plain or threads.
TEST_F(ConfigFile, AProgramReadsItsOwnFile) {
  const host::Identity paint = host::program_identity("paint", "1.0", "", nullptr);
  write(file(), "scale = 4\n");
  write(file("paint"), "scale = 2\n");
  EXPECT_EQ(parse({}, paint).options.scale, 2U);
  EXPECT_EQ(parse({}, paint).options.config, file("paint").string());
  write(file("paint"), "threads = 2\n");
  EXPECT_EQ(parse({}, paint).exit_status, host::exit_usage);
  EXPECT_FALSE(host::config_key("threads", false));
  EXPECT_TRUE(host::config_key("threads", true));
}

// Settings written back set their own lines and add the missing ones at
// the end; every other line, comment and blank is kept as it was.
TEST(ConfigText, WritingSettingsKeepsEveryOtherLine) {
  const struct {
    std::string text;
    std::map<std::string, std::string> settings;
    std::string written;
  } cases[] = {
      {"", {{"scale", "3"}}, "scale = 3\n"},
      {"# mine\nscale=2\n", {{"scale", "3"}}, "# mine\nscale = 3\n"},
      {"fps = 70", {{"scale", "3"}}, "fps = 70\nscale = 3\n"},
      {"a = 1\r\nscale = 2\r\n", {{"scale", "3"}}, "a = 1\r\nscale = 3\r\n"},
      {"# scale = 1\n\n  scale = 2  \n", {{"scale", "3"}}, "# scale = 1\n\nscale = 3\n"},
      {"aspect = no\nfps = 70\n",
       {{"aspect", "true"}, {"scanlines", "true"}},
       "aspect = true\nfps = 70\nscanlines = true\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(host::with_settings(c.text, c.settings), c.written);
    // What is written reads back as the settings.
    const host::ConfigText parsed = host::parse_config_text(c.written);
    EXPECT_TRUE(parsed.faults.empty());
  }
}

TEST_F(ConfigFile, WrittenSettingsGoThroughATemporaryAndMakeTheFolder) {
  const host::Status written = host::write_settings(file().string(), {{"scale", "3"}});
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(read(file()), "scale = 3\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(file().parent_path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"mode13.conf"});  // no temporary left
  // A link to the file (settings kept elsewhere) is followed, not replaced.
  const std::filesystem::path kept = home_.path() / "dotfiles" / "mode13.conf";
  write(kept, "# kept\n");
  std::filesystem::remove(file());
  std::filesystem::create_symlink(kept, file());
  ASSERT_TRUE(host::write_settings(file().string(), {{"aspect", "true"}}));
  EXPECT_TRUE(std::filesystem::is_symlink(file()));
  EXPECT_EQ(read(kept), "# kept\naspect = true\n");
}

// XDG_PICTURES_DIR as xdg-user-dir reads it: "$HOME/..." or absolute, the
// last one given; anything else names no folder.
TEST(PicturesFolder, ReadFromUserDirs) {
  const struct {
    std::string text;
    std::string folder;
  } cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/h/Pictures"},
      {"# a comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"/data/pics\"\n",
       "/data/pics"},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", "/h"},
      {"XDG_PICTURES_DIR=\"$HOME/my \\\"pics\\\"\"\n", "/h/my \"pics\""},
      {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/h/b"},
      {"# XDG_PICTURES_DIR=\"$HOME/x\"\n", ""},
      {"XDG_PICTURES_DIR=\"pics\"\n", ""},
      {"XDG_PICTURES_DIR=\"$HOMEWARD\"\n", ""},
      {"XDG_PICTURES_DIR=\"$HOME/open\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(host::pictures_folder_in(c.text, "/h"), c.folder);
  }
}

// F12's and F9's folder: --capture-dir (made if missing), else from the
// desktop entry the pictures folder, else the current one; one line when
// it cannot be made.
TEST_F(ConfigFile, TheCaptureFolderIsMadeIfMissing) {
  host::Options options;
  EXPECT_EQ(*host::capture_folder(options), "");

  options.capture_dir = (home_.path() / "a" / "b").string();
  EXPECT_EQ(*host::capture_folder(options), options.capture_dir);
  EXPECT_TRUE(std::filesystem::is_directory(options.capture_dir));

  write(home_.path() / "taken", "");
  options.capture_dir = (home_.path() / "taken").string();
  host::Result<std::string> file_there = host::capture_folder(options);
  ASSERT_FALSE(file_there);
  EXPECT_EQ(file_there.error(),
            "the capture folder " + options.capture_dir + " is a file, not a folder");
  options.capture_dir = (home_.path() / "taken" / "below").string();
  host::Result<std::string> below_file = host::capture_folder(options);
  ASSERT_FALSE(below_file);
  EXPECT_EQ(
      below_file.error().rfind("cannot make the capture folder " + options.capture_dir + ": ", 0),
      0U)
      << below_file.error();

  options.capture_dir.clear();
  options.from_desktop = true;
  EXPECT_EQ(*host::capture_folder(options), home_.path().string());  // no user-dirs.dirs
  write(home_.path() / ".config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(*host::capture_folder(options), (home_.path() / "Bilder").string());
  EXPECT_TRUE(std::filesystem::is_directory(home_.path() / "Bilder"));
  options.capture_dir = (home_.path() / "given").string();  // --capture-dir wins
  EXPECT_EQ(*host::capture_folder(options), options.capture_dir);
}

// Through the program: a run that cannot make its capture folder ends
// before the window opens, with one line and status 1.
TEST_F(ConfigFile, ACaptureFolderThatCannotBeMadeEndsTheRun) {
  write(home_.path() / "taken", "");
  const auto finished = run_program({MODE13_BINARY, "--capture-dir", "taken/shots"}, home_.path(),
                                    {"HOME=" + home_.path().string(), "XDG_CONFIG_HOME="});
  EXPECT_EQ(finished.status, 1);
  EXPECT_EQ(finished.err.rfind("mode13: cannot make the capture folder taken/shots: ", 0), 0U)
      << finished.err;
  EXPECT_EQ(std::count(finished.err.begin(), finished.err.end(), '\n'), 1) << finished.err;
}

}  // namespace

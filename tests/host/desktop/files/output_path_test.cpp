/*
 * Builds small trees of files, links and a fifo in a scratch folder and checks what
 * host::resolve_output reports for a path: an error number, a kind of target and the path it leads
 * to. host::same_output takes two such resolved targets, so every comparison here resolves both
 * paths first. The targets under test range from ordinary files to paths that cannot be written
 * and names that do not exist yet.
 */
#include "host/desktop/files/output_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/subprocess.h"

namespace {

namespace fs = std::filesystem;
using host::OutputKind;
using test_support::ScratchFolder;

// The temporary stream is closed at the end of the statement, so the file is there with its one
// byte before a caller links to it or resolves it.
void touch(const fs::path& path) {
  std::ofstream(path) << "x";
}

// Paths as a user gives them, and where each leads.
TEST(OutputPath, FollowsSymlinksToTheFileTheyName) {
  const ScratchFolder scratch;
  const fs::path f = scratch.path();
  fs::create_directory(f / "sub");
  touch(f / "sub" / "file");
  fs::create_symlink("sub/file", f / "to_file");        // relative to the link's folder
  fs::create_symlink("../sub/file", f / "sub" / "up");  // from inside sub
  fs::create_symlink("to_file", f / "chain");           // a link to a link
  fs::create_symlink("sub/new", f / "dangling");        // names a file not there yet
  fs::create_symlink("sub", f / "to_sub");
  // Each link names the other, so following them never reaches a file and the expected error is
  // ELOOP. The first can be made before the second exists because a symlink's text is not checked
  // on creation.
  fs::create_symlink("loop_b", f / "loop_a");
  fs::create_symlink("loop_a", f / "loop_b");
  ASSERT_EQ(::mkfifo((f / "fifo").c_str(), 0600), 0);
  // Expected paths are built as text: the link's folder joined to the link's own words. For "up"
  // that gives sub + "/../sub/file", with the ".." left in, not folded away.
  const std::string sub = (f / "sub").string();

  const struct {
    std::string path;
    int error;
    OutputKind kind;
    std::string leads_to;  // empty: not checked
  } cases[] = {
      {(f / "new").string(), 0, OutputKind::absent, (f / "new").string()},
      {(f / "sub" / "file").string(), 0, OutputKind::regular, (f / "sub" / "file").string()},
      {(f / "to_file").string(), 0, OutputKind::regular, sub + "/file"},
      {(f / "sub" / "up").string(), 0, OutputKind::regular, sub + "/../sub/file"},
      {(f / "chain").string(), 0, OutputKind::regular, sub + "/file"},
      {(f / "dangling").string(), 0, OutputKind::absent, sub + "/new"},
      {(f / "fifo").string(), 0, OutputKind::special, ""},
      {"/dev/null", 0, OutputKind::special, "/dev/null"},
      {(f / "sub").string(), 0, OutputKind::directory, ""},
      {(f / "to_sub").string(), 0, OutputKind::directory, ""},
      {(f / "loop_a").string(), ELOOP, OutputKind::absent, ""},
      {(f / "missing" / "x").string(), ENOENT, OutputKind::absent, ""},
      {(f / "sub" / "file" / "x").string(), ENOTDIR, OutputKind::absent, ""},
      {(f / "sub").string() + "/", EISDIR, OutputKind::absent, ""},
      {(f / "nothing").string() + "/", EISDIR, OutputKind::absent, ""},
      {"", ENOENT, OutputKind::absent, ""},
      {(f / std::string(256, 'a')).string(), ENAMETOOLONG, OutputKind::absent, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const host::OutputTarget target = host::resolve_output(c.path);
    EXPECT_EQ(target.error, c.error);
    // A row with an error still has to fill in a kind, but it carries no expectation.
    if (c.error == 0) {
      EXPECT_EQ(target.kind, c.kind);
    }
    if (!c.leads_to.empty()) {
      EXPECT_EQ(target.path, c.leads_to);
    }
  }
}

// /dev/stdout leads through /proc to an open file, whatever it is: a pipe, a
// terminal or a file, it is written where it is, never replaced.
TEST(OutputPath, StandardStreamsAreWrittenInPlace) {
  if (!fs::exists("/dev/stdout")) {
    GTEST_SKIP() << "no /dev/stdout here";
  }
  const host::OutputTarget target = host::resolve_output("/dev/stdout");
  EXPECT_EQ(target.error, 0);
  EXPECT_TRUE(target.in_place);
  EXPECT_EQ(target.path, "/dev/stdout");
  EXPECT_TRUE(host::same_output(target, host::resolve_output("/proc/self/fd/1")));
}

TEST(OutputPath, TheSameFileIsTheSameWhateverThePath) {
  const ScratchFolder scratch;
  const fs::path f = scratch.path();
  fs::create_directory(f / "sub");
  touch(f / "file");
  // A hard link is a second name for one file with no link to follow, so the two resolved paths
  // differ and their text alone could not show the match.
  fs::create_hard_link(f / "file", f / "hard");
  fs::create_symlink("file", f / "soft");
  fs::create_symlink("sub/new", f / "to_new");
  const auto same = [](const fs::path& a, const fs::path& b) {
    return host::same_output(host::resolve_output(a.string()), host::resolve_output(b.string()));
  };
  EXPECT_TRUE(same(f / "file", f / "file"));
  EXPECT_TRUE(same(f / "file", f / "sub" / ".." / "file"));
  EXPECT_TRUE(same(f / "file", f / "hard"));
  EXPECT_TRUE(same(f / "file", f / "soft"));
  EXPECT_TRUE(same(f / "new", f / "." / "new"));  // not there yet: the same name in one folder
  EXPECT_TRUE(same(f / "to_new", f / "sub" / "new"));
  // Neither side resolves here, since the folder is missing, yet the same spelling still counts as
  // the same output; the last check below holds that another name there does not.
  EXPECT_TRUE(same(f / "missing" / "x", f / "missing" / "x"));
  EXPECT_FALSE(same(f / "file", f / "new"));
  EXPECT_FALSE(same(f / "new", f / "sub" / "new"));
  EXPECT_FALSE(same(f / "a", f / "b"));
  EXPECT_FALSE(same(f / "missing" / "x", f / "missing" / "y"));
}

}  // namespace

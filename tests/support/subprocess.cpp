/*
 * Starts a program as a child process and gathers its output and how it ended. Started's
 * constructor prepares paths, arguments, environment and any reachable copy before it forks; the
 * child then sets up its descriptors, folder, limits and user in become() and execs. Output
 * normally goes to files in a scratch folder, not to pipes, so the child cannot block on a full
 * one, and wait() reads them once it has ended. The run_program overloads do both steps in one
 * call.
 */
#include "tests/support/subprocess.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace test_support {

namespace {

std::string slurp(const std::filesystem::path& path) {
  // A file that cannot be opened reads as empty.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// exec needs a null-terminated array of writable char pointers. These point into `strings`, which
// must outlive them and not change meanwhile.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (std::string& s : strings) {
    out.push_back(s.data());
  }
  out.push_back(nullptr);
  return out;
}

// lchown changes a symbolic link itself, so what a link points to outside the folder keeps its
// owner.
void hand_over(const std::filesystem::path& folder) {
  std::error_code ignored;
  ::lchown(folder.c_str(), unprivileged_id, unprivileged_id);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
    ::lchown(entry.path().c_str(), unprivileged_id, unprivileged_id);
  }
}

// Puts `fd` at `target`, or leaves `target` closed when `fd` < 0.
void place(int fd, int target) {
  if (fd < 0) {
    ::close(target);
  } else if (fd != target) {
    ::dup2(fd, target);
    ::close(fd);
  }
}

// The program a child drops its privileges for, copied into a folder of its
// own that everyone may enter: the build tree can lie in a folder that only
// root may enter (a clone under /root), where the unprivileged user could
// not reach it. One copy a program for the test process, removed at its end.
class ReachableCopies {
 public:
  ReachableCopies(const ReachableCopies&) = delete;
  ReachableCopies& operator=(const ReachableCopies&) = delete;
  static ReachableCopies& instance() {
    static ReachableCopies copies;
    return copies;
  }
  // Runs at the normal exit of the test process. A child leaves by exec or _exit, so it does not
  // remove the folders its parent still uses.
  ~ReachableCopies() {
    std::error_code ignored;
    for (const std::filesystem::path& folder : folders_) {
      std::filesystem::remove_all(folder, ignored);
    }
  }

  // Falls back to the original path when the folder or the copy cannot be made; such a program is
  // not recorded, so the next call tries again.
  std::string copy_of(const std::string& program) {
    for (const auto& [original, copy] : copies_) {
      if (original == program) {
        return copy;
      }
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "mode13-bin-XXXXXX").string();
    // mkdtemp writes over the X's, so it needs a writable, null-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
      return program;
    }
    const std::filesystem::path folder = name.data();
    // Noted before the copy, so the folder is removed at the end even when copying fails.
    folders_.push_back(folder);
    const std::filesystem::path copy = folder / std::filesystem::path(program).filename();
    std::error_code error;
    std::filesystem::copy_file(program, copy, error);
    if (error) {
      return program;
    }
    using std::filesystem::perms;
    // mkdtemp makes the folder for its owner alone (0700); others need read and execute to enter
    // it and run the copy.
    const perms readable = perms::owner_all | perms::group_read | perms::group_exec |
                           perms::others_read | perms::others_exec;
    std::filesystem::permissions(folder, readable, error);
    std::filesystem::permissions(copy, readable, error);
    // The modules it loads from beside itself (mode13-video.so, ...) go too.
    const std::filesystem::path beside = std::filesystem::path(program).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(beside, error)) {
      const std::string file = entry.path().filename().string();
      if (file.starts_with("mode13-") && file.ends_with(".so")) {
        const std::filesystem::path module = folder / file;
        std::filesystem::copy_file(entry.path(), module, error);
        std::filesystem::permissions(module, readable, error);
      }
    }
    copies_.emplace_back(program, copy.string());
    return copy.string();
  }

 private:
  ReachableCopies() = default;
  std::vector<std::pair<std::string, std::string>> copies_;
  std::vector<std::filesystem::path> folders_;
};

bool closed(const Launch& launch, int fd) {
  return std::find(launch.closed.begin(), launch.closed.end(), fd) != launch.closed.end();
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void become(const Launch& launch, char** argv, char** envp, const char* out_path,
                         const char* err_path, int err_pipe, bool drop_privileges) {
  // Opened first, each at a number above 2, then moved into place.
  const int in = closed(launch, STDIN_FILENO) ? -1 : ::open("/dev/null", O_RDONLY);
  // The output files are opened before privileges are dropped, since the capture folder belongs to
  // the test's user and is closed to others.
  const int out =
      closed(launch, STDOUT_FILENO) ? -1 : ::open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // With a pipe no err file is made, and wait() then returns an empty err.
  const int err = closed(launch, STDERR_FILENO) ? -1
                  : err_pipe >= 0               ? err_pipe
                                  : ::open(err_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  place(in, STDIN_FILENO);
  place(out, STDOUT_FILENO);
  place(err, STDERR_FILENO);
  if (::chdir(launch.folder.c_str()) != 0) {
    _exit(127);
  }
  if (launch.file_size_limit) {
    // Soft and hard limit are the same, so an unprivileged child cannot raise it again.
    const rlimit limit{*launch.file_size_limit, *launch.file_size_limit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Groups go first and the user last: once the user id is dropped, the process may no longer
  // change its groups.
  if (drop_privileges && (::setgroups(0, nullptr) != 0 ||
                          ::setresgid(unprivileged_id, unprivileged_id, unprivileged_id) != 0 ||
                          ::setresuid(unprivileged_id, unprivileged_id, unprivileged_id) != 0)) {
    _exit(126);
  }
  ::execve(argv[0], argv, envp);
  // execve returns only on failure.
  _exit(127);
}

}  // namespace

Started::Started(const Launch& launch) {
  const std::string out_path = (capture_.path() / "out").string();
  const std::string err_path = (capture_.path() / "err").string();

  // Taking on another user needs root, so for anyone else the request has no effect.
  const bool drop_privileges = launch.unprivileged && ::geteuid() == 0;
  if (drop_privileges) {
    hand_over(launch.folder);
  }
  int err_pipe = -1;
  if (launch.stderr_to_closed_pipe) {
    int ends[2];
    if (::pipe(ends) == 0) {
      ::close(ends[0]);  // no reader, ever
      err_pipe = ends[1];
    }
  }
  // A copy, because exec wants writable strings and argv[0] may be replaced below.
  std::vector<std::string> args = launch.argv;
  if (drop_privileges && !args.empty()) {
    args[0] = ReachableCopies::instance().copy_of(args[0]);
  }
  std::vector<std::string> env;
  // An extra entry takes the place of the parent's of the same name.
  const auto overridden = [&launch](std::string_view entry) {
    // PATH=/bin is replaced by an extra PATH=/x but not by PATHS=/x, because the character after
    // the name must be '='.
    const std::string_view name = entry.substr(0, entry.find('='));
    return std::any_of(
        launch.extra_env.begin(), launch.extra_env.end(), [name](const std::string& extra) {
          return extra.size() > name.size() && extra.compare(0, name.size(), name) == 0 &&
                 extra[name.size()] == '=';
        });
  };
  for (char** e = environ; *e != nullptr; ++e) {
    if (!overridden(*e)) {
      env.emplace_back(*e);
    }
  }
  env.insert(env.end(), launch.extra_env.begin(), launch.extra_env.end());
  std::vector<char*> arg_pointers = pointers(args);
  std::vector<char*> env_pointers = pointers(env);

  pid_ = ::fork();
  if (pid_ == 0) {
    become(launch, arg_pointers.data(), env_pointers.data(), out_path.c_str(), err_path.c_str(),
           err_pipe, drop_privileges);
  }
  if (err_pipe >= 0) {
    ::close(err_pipe);
  }
}

Started::~Started() {
  // Killed and then waited for, so no zombie stays; capture_ is destroyed after this body, when
  // the child no longer writes to it. A reaped child is skipped, as its pid may belong to another
  // process by now.
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    int ignored = 0;
    ::waitpid(pid_, &ignored, 0);
  }
}

Finished Started::wait() {
  Finished finished;
  // After a failed fork the status stays -1 and the signal 0.
  if (pid_ <= 0) {
    finished.err = "cannot start the child";
    return finished;
  }
  int wait_status = 0;
  while (::waitpid(pid_, &wait_status, 0) < 0) {
  }
  reaped_ = true;
  if (WIFEXITED(wait_status)) {
    finished.status = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    finished.signal = WTERMSIG(wait_status);
  }
  finished.out = slurp(capture_.path() / "out");
  finished.err = slurp(capture_.path() / "err");
  return finished;
}

Finished run_program(const Launch& launch) {
  Started child(launch);
  return child.wait();
}

Finished run_program(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                     const std::vector<std::string>& extra_env) {
  return run_program(Launch{.argv = argv, .folder = folder, .extra_env = extra_env});
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "mode13-test-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) != nullptr) {
    path_ = name.data();
  }
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // The directory's order is unspecified; sorting lets tests compare the list directly.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<unsigned char> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace test_support

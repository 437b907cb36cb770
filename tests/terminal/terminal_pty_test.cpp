// mode13 --terminal on a pseudo-terminal of the test's own, for what tmux
// cannot stage: a terminal whose reader stops reading, and a terminal whose
// standard output an earlier program left non-blocking.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/subprocess.h"

namespace {

using std::chrono::milliseconds;
using test_support::ScratchFolder;

// How a child on the pseudo-terminal ended.
struct Ended {
  bool ended = false;  // within the test's patience
  int status = -1;     // its exit status, if it exited
  int signal = 0;      // the signal that ended it, if one did
};

// The program on a new pseudo-terminal of 170 x 52 cells, as its
// controlling terminal, standard input and standard output; its standard
// error into `err` in the folder. Killed if the test ends first.
class OnPty {
 public:
  OnPty(const ScratchFolder& folder, const std::vector<std::string>& args, bool non_blocking,
        const char* program = MODE13_BINARY, const char* variable = nullptr)
      : folder_(folder.path()) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
      return;
    }
    const std::string slave = ::ptsname(master_);
    const winsize size{.ws_row = 52, .ws_col = 170, .ws_xpixel = 0, .ws_ypixel = 0};
    ::ioctl(master_, TIOCSWINSZ, &size);
    ::tcgetattr(master_, &before_);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) {
      pointers.push_back(arg.data());
    }
    pointers.push_back(nullptr);
    std::vector<std::string> environment{"COLORTERM=truecolor"};
    if (variable != nullptr) {
      environment.emplace_back(variable);
    }
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::strncmp(*entry, "COLORTERM=", 10) != 0) {
        environment.emplace_back(*entry);
      }
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) {
      envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    const std::string err = (folder_ / "err").string();
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only async-signal-safe calls from here to exec.
      ::setsid();
      const int terminal = ::open(slave.c_str(), O_RDWR);
      const int errors = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (terminal < 0 || errors < 0 || ::dup2(terminal, 0) < 0 || ::dup2(terminal, 1) < 0 ||
          ::dup2(errors, 2) < 0 || ::chdir(folder_.c_str()) != 0) {
        ::_exit(126);
      }
      if (non_blocking) {
        ::fcntl(1, F_SETFL, ::fcntl(1, F_GETFL) | O_NONBLOCK);
      }
      ::execve(pointers[0], pointers.data(), envp.data());
      ::_exit(127);
    }
  }
  OnPty(const OnPty&) = delete;
  OnPty& operator=(const OnPty&) = delete;
  ~OnPty() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) {
      ::close(master_);
    }
  }

  [[nodiscard]] bool started() const { return pid_ > 0; }
  // The last bytes the program wrote to the terminal, of those drained.
  [[nodiscard]] const std::string& last_out() const { return last_out_; }
  [[nodiscard]] pid_t pid() const { return pid_; }
  [[nodiscard]] int master() const { return master_; }

  // Waits for the child's end, reading what it writes if `drain` (a
  // little at a time, as a slow terminal does), up to `patience`.
  Ended wait(bool drain, milliseconds patience) {
    const auto give_up = std::chrono::steady_clock::now() + patience;
    std::array<char, 4096> bytes{};
    while (std::chrono::steady_clock::now() < give_up) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return {.ended = true,
                .status = WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                .signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0};
      }
      pollfd out{master_, POLLIN, 0};
      if (drain && ::poll(&out, 1, 2) == 1) {
        const ssize_t got = ::read(master_, bytes.data(), bytes.size());
        if (got > 0) {
          last_out_.append(bytes.data(), static_cast<std::size_t>(got));
          if (last_out_.size() > 256) {
            last_out_.erase(0, last_out_.size() - 256);
          }
        }
      } else {
        std::this_thread::sleep_for(milliseconds(2));
      }
    }
    return {};
  }

  // The terminal's modes are those it had before the program started.
  [[nodiscard]] bool modes_restored() const {
    termios after{};
    ::tcgetattr(master_, &after);
    return after.c_iflag == before_.c_iflag && after.c_oflag == before_.c_oflag &&
           after.c_cflag == before_.c_cflag && after.c_lflag == before_.c_lflag &&
           std::memcmp(after.c_cc, before_.c_cc, sizeof after.c_cc) == 0;
  }

 private:
  std::filesystem::path folder_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  termios before_{};
  std::string last_out_;
};

std::string error_text(const ScratchFolder& folder) {
  const auto bytes = test_support::read_file(folder.path() / "err");
  return {bytes.begin(), bytes.end()};
}

// Nobody reads the terminal: the picture's writes cannot go out. One signal
// still ends the run as a close (the frame held up is given up, the
// terminal's modes restored, status 0); a second one, 3 ms later, ends it
// at once by that signal, with the modes restored first and the outputs'
// temporaries removed.
TEST(TerminalPty, AStalledTerminalStillEndsAtTheFirstAndTheSecondSignal) {
  const struct {
    const char* name;
    int signals;
  } cases[] = {{"one SIGTERM", 1}, {"two SIGTERMs", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchFolder folder;
    OnPty pty(folder,
              {"--terminal", "--fps", "max", "--record", "x.gif", "--dump", "x.bin", "--screenshot",
               "x.png"},
              false);
    ASSERT_TRUE(pty.started());
    // Long enough to fill the terminal's buffer many times over.
    std::this_thread::sleep_for(milliseconds(700));
    ASSERT_FALSE(pty.wait(false, milliseconds(0)).ended) << error_text(folder);
    ASSERT_EQ(::kill(pty.pid(), SIGTERM), 0);
    if (c.signals == 2) {
      std::this_thread::sleep_for(milliseconds(3));
      ASSERT_EQ(::kill(pty.pid(), SIGTERM), 0);
    }
    const Ended ended = pty.wait(false, milliseconds(20000));
    ASSERT_TRUE(ended.ended) << "still running 20 s after the signals";
    // The first signal is a close: the files are finished. The second
    // removes the temporaries before the process ends.
    if (c.signals == 2) {
      EXPECT_EQ(ended.signal, SIGTERM);
      EXPECT_EQ(folder.entries(), std::vector<std::string>{"err"});
    } else {
      EXPECT_EQ(ended.status, 0) << error_text(folder);
      EXPECT_EQ(folder.entries(), (std::vector<std::string>{"err", "x.bin", "x.gif", "x.png"}));
    }
    EXPECT_TRUE(pty.modes_restored());
  }
}

// O_NONBLOCK on standard output, left there by an earlier program: the
// picture waits for the terminal rather than failing.
TEST(TerminalPty, ATerminalLeftNonBlockingIsWaitedFor) {
  const ScratchFolder folder;
  OnPty pty(folder, {"--terminal", "--fps", "max", "--frames", "60"}, true);
  ASSERT_TRUE(pty.started());
  const Ended ended = pty.wait(true, milliseconds(60000));
  ASSERT_TRUE(ended.ended);
  EXPECT_EQ(ended.status, 0);
  EXPECT_EQ(error_text(folder), "");
  EXPECT_TRUE(pty.modes_restored());
}

// A program that calls exit() in the middle of its run: the terminal is
// given back (modes, cursor, the alternate screen left), no temporary of its
// outputs stays, and the status is the program's.
TEST(TerminalPty, AProgramThatCallsExitLeavesTheTerminalAsItWas) {
  const ScratchFolder folder;
  OnPty pty(folder, {"--terminal", "--record", "x.gif", "--dump", "x.bin"}, false,
            MODE13_UNRULY_BINARY, "UNRULY=exit");
  ASSERT_TRUE(pty.started());
  const Ended ended = pty.wait(true, milliseconds(20000));
  ASSERT_TRUE(ended.ended);
  EXPECT_EQ(ended.status, 3) << error_text(folder);
  EXPECT_TRUE(pty.modes_restored());
  const std::string& out = pty.last_out();
  EXPECT_NE(out.rfind("\x1b[?25h"), std::string::npos);
  EXPECT_NE(out.rfind("\x1b[?1049l"), std::string::npos);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"err"});
}

}  // namespace

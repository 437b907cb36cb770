/*
 * Starts a program with its standard error on a pipe, collects that text and reports how the
 * program ended. The constructor prepares everything, forks, and keeps the pipe's read end;
 * wait_for_line and wait both pull text through read_some into one growing buffer. Once the
 * process is reaped, its status stays stored and it is not signalled again. The destructor kills
 * and reaps whatever still runs.
 */
#include "tests/window/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

namespace window_test {

namespace {

using Clock = std::chrono::steady_clock;

// Inherited entries named in either list are dropped before set_env is appended, so an inherited
// DISPLAY=:0 cannot shadow a new one. A name in both lists ends up set.
std::vector<std::string> environment_for(const Launch& launch) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string name(text.substr(0, text.find('=')));
    bool drop = false;
    for (const std::string& unset : launch.unset_env) {
      drop = drop || name == unset;
    }
    for (const auto& [set_name, value] : launch.set_env) {
      drop = drop || name == set_name;
    }
    if (!drop) {
      env.emplace_back(text);
    }
  }
  for (const auto& [name, value] : launch.set_env) {
    env.push_back(name + "=" + value);
  }
  return env;
}

// The result points into the strings' own buffers, so they must outlive it and stay unchanged.
// execve needs the closing null.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) {
    result.push_back(s.data());
  }
  result.push_back(nullptr);
  return result;
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void become(const Launch& launch, char** argv, char** envp, int error_write) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // a crashed test leaves nothing running
  // The child leads a group numbered by its own pid, which lets kill_now signal -pid_ and reach
  // its descendants in that group too.
  setpgid(0, 0);
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, STDIN_FILENO);
  dup2(null_fd, STDOUT_FILENO);
  dup2(error_write, STDERR_FILENO);
  if (!launch.directory.empty() && chdir(launch.directory.c_str()) != 0) {
    _exit(127);
  }
  execve(launch.program.c_str(), argv, envp);
  _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const Launch& launch) {
  // All strings and arrays are built before the fork, because the child must not allocate memory.
  std::vector<std::string> args{launch.program};
  args.insert(args.end(), launch.args.begin(), launch.args.end());
  std::vector<std::string> env = environment_for(launch);
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    become(launch, argv.data(), envp.data(), fds[1]);
  }
  // While the parent held this write end, the pipe could never report end of stream.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return;
  }
  error_fd_ = fds[0];
  fcntl(error_fd_, F_SETFL, O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
  kill_now();
  if (error_fd_ >= 0) {
    close(error_fd_);
  }
}

void ChildProcess::kill_now() {
  if (pid_ > 0 && !reaped_) {
    ::kill(-pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    reaped_ = true;
  }
}

ChildProcess::Read ChildProcess::read_some(milliseconds timeout) {
  if (error_fd_ < 0) {
    return Read::ended;
  }
  pollfd fd{error_fd_, POLLIN, 0};
  // A hangup also makes poll return above 0; the read then gives 0 and the stream is closed below.
  if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) {
    return Read::nothing;
  }
  char buffer[4096];
  const ssize_t n = read(error_fd_, buffer, sizeof buffer);
  if (n > 0) {
    error_output_.append(buffer, static_cast<std::size_t>(n));
    return Read::data;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
    return Read::nothing;
  }
  close(error_fd_);
  error_fd_ = -1;
  return Read::ended;
}

bool ChildProcess::wait_for_line(std::string_view text, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // The search covers all text so far, so a match read earlier returns at once.
  while (error_output_.find(text) == std::string::npos) {
    if (Clock::now() >= deadline || read_some(milliseconds(20)) == Read::ended) {
      return error_output_.find(text) != std::string::npos;
    }
  }
  return true;
}

std::optional<int> ChildProcess::wait(milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!reaped_ && pid_ > 0) {
    if (waitpid(pid_, &status_, WNOHANG) == pid_) {
      reaped_ = true;
      break;
    }
    if (Clock::now() >= deadline) {
      return std::nullopt;
    }
    // Reading here keeps the child from blocking on a full pipe. After the stream ends read_some
    // returns immediately, so the sleep prevents a busy loop.
    if (read_some(milliseconds(20)) == Read::ended) {
      std::this_thread::sleep_for(milliseconds(10));
    }
  }
  // What it wrote last: the stream ends with it (bounded, in case something
  // it started still holds the stream open).
  for (int i = 0; i < 1000 && read_some(milliseconds(10)) == Read::data; ++i) {
  }
  // An exit with 127, as after a failed execve, is returned as 127; death by SIGKILL gives
  // nothing.
  if (!reaped_ || !WIFEXITED(status_)) {
    return std::nullopt;
  }
  return WEXITSTATUS(status_);
}

std::optional<int> run_to_end(const Launch& launch, milliseconds timeout,
                              std::string* error_output) {
  ChildProcess child(launch);
  if (!child.started()) {
    return std::nullopt;
  }
  // On timeout this is empty, the text so far is still copied out, and child's destructor kills
  // the program.
  const std::optional<int> status = child.wait(timeout);
  if (error_output != nullptr) {
    *error_output = child.error_output();
  }
  return status;
}

}  // namespace window_test

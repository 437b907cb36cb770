#include "host/desktop/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "host/desktop/process/stop_signals.h"

namespace host {

namespace {

// Short whatever the final name's length, so that it fits wherever that
// name does; a leading dot keeps it out of plain listings while it exists.
constexpr const char* temp_name = ".mode13-XXXXXX";

constexpr std::chrono::milliseconds reader_wait{20};

// A fifo with no reader yet waits for one here, as a shell's > does, until
// a stop signal ends the wait (EINTR). Opened without blocking and tried
// again, since the signal handlers may restart a blocked open.
int open_for_writing(const std::string& path, int flags) {
  struct stat status {};
  const bool fifo = ::stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
  if (!fifo) {
    return ::open(path.c_str(), flags);
  }
  for (;;) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK);
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno != ENXIO) {  // ENXIO: no reader yet
      return -1;
    }
    if (stop_signal() != 0) {
      errno = EINTR;
      return -1;
    }
    std::this_thread::sleep_for(reader_wait);
  }
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  const OutputTarget target = resolve_output(path_);
  if (target.error != 0) {
    fail_with_errno(target.error);
    return;
  }
  final_path_ = target.path;
  if (target.kind == OutputKind::directory) {
    fail_with_errno(EISDIR);
  } else if (target.in_place) {
    open_in_place(target);
  } else {
    open_temporary(target);
  }
}

void OutputFile::open_temporary(const OutputTarget& target) {
  const std::string pattern = target.folder + "/" + temp_name;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    fail_with_errno(errno);
    return;
  }
  temp_path_ = name.data();
  // mkstemp makes the file private; the finished file gets the mode any new
  // file would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, 0666 & ~mask) != 0) {
    // A file system without modes (FAT) refuses; the file is written all
    // the same, only private.
  }
  stream_ = ::fdopen(fd, "wb");
  if (stream_ == nullptr) {
    fail_with_errno(errno);
    ::close(fd);
    return;
  }
  seekable_ = true;
}

void OutputFile::open_in_place(const OutputTarget& target) {
  const int truncate = target.kind == OutputKind::regular ? O_TRUNC : 0;
  const int fd = open_for_writing(target.path, O_WRONLY | O_NOCTTY | O_CLOEXEC | truncate);
  if (fd < 0) {
    fail_with_errno(errno);
    return;
  }
  stream_ = ::fdopen(fd, "wb");
  if (stream_ == nullptr) {
    fail_with_errno(errno);
    ::close(fd);
    return;
  }
  struct stat status {};
  seekable_ = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

OutputFile::~OutputFile() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
  }
  if (!committed_ && !temp_path_.empty()) {
    ::unlink(temp_path_.c_str());
  }
}

void OutputFile::fail_with_errno(int error) {
  fail(std::strerror(error));
}

void OutputFile::fail(std::string_view cause) {
  if (error_.empty()) {
    error_ = "cannot write " + path_ + ": " + std::string(cause);
  }
}

bool OutputFile::write(std::span<const std::uint8_t> bytes) {
  if (!ok() || stream_ == nullptr) {
    return false;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) {
    fail_with_errno(errno);
    return false;
  }
  return true;
}

std::int64_t OutputFile::seek(std::int64_t offset, int whence) {
  if (!ok() || stream_ == nullptr || !seekable_) {
    return -1;
  }
  if (::fseeko(stream_, static_cast<off_t>(offset), whence) != 0) {
    fail_with_errno(errno);
    return -1;
  }
  return static_cast<std::int64_t>(::ftello(stream_));
}

bool OutputFile::commit() {
  if (!ok() || stream_ == nullptr) {
    return false;
  }
  std::FILE* stream = stream_;
  stream_ = nullptr;
  // The data must be on the disk before the name points at it; a full disk
  // may say so only at the sync.
  if (std::fflush(stream) != 0 || (!temp_path_.empty() && ::fsync(::fileno(stream)) != 0)) {
    fail_with_errno(errno);
    std::fclose(stream);
    return false;
  }
  if (std::fclose(stream) != 0) {
    fail_with_errno(errno);
    return false;
  }
  if (!temp_path_.empty() && std::rename(temp_path_.c_str(), final_path_.c_str()) != 0) {
    fail_with_errno(errno);
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace host

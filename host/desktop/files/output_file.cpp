#include "host/desktop/files/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "host/desktop/files/temporaries.h"
#include "host/desktop/process/stop_signals.h"

namespace host {

namespace {

// Short whatever the final name's length, so that it fits wherever that
// name does; a leading dot keeps it out of plain listings while it exists.
constexpr const char* temp_prefix = ".mode13-";
constexpr std::size_t temp_letters = 6;
constexpr char temp_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int temp_attempts = 100;

constexpr std::chrono::milliseconds reader_wait{20};

// A long file is handed to the disk as it grows, a piece this long at a
// time: the sync before the rename then waits only for the last piece,
// not for the whole file (a 75 MB recording's took 0.2 s at the end).
constexpr std::uint64_t writeback_piece = std::uint64_t{4} << 20;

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

OutputFile::OutputFile(std::string path, Creation creation)
    : path_(std::move(path)), creation_(creation) {
  if (creation_ == Creation::new_name) {
    final_path_ = path_;
    const std::size_t slash = path_.rfind('/');
    open_temporary(slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash));
    final_name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    return;
  }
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
    const std::size_t slash = target.path.rfind('/');
    final_name_ = slash == std::string::npos ? target.path : target.path.substr(slash + 1);
    open_temporary(target.folder);
  }
}

void OutputFile::open_temporary(const std::string& folder) {
  folder_fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ < 0) {
    fail_with_errno(errno);
    return;
  }
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < temp_attempts; ++attempt) {
    std::string name = temp_prefix;
    std::array<std::uint8_t, temp_letters> random{};
    if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
      fail_with_errno(errno);
      return;
    }
    for (const std::uint8_t r : random) {
      name += temp_alphabet[r % (sizeof temp_alphabet - 1)];
    }
    // Private while it is written, as mkstemp makes it.
    fd = ::openat(folder_fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0600);
    if (fd >= 0) {
      temp_name_ = name;
      noted_ = note_temporary(folder_fd_, temp_name_.c_str());
    } else if (errno != EEXIST) {
      fail_with_errno(errno);
      return;
    }
  }
  if (fd < 0) {
    fail_with_errno(EEXIST);
    return;
  }
  // The finished file gets the mode any new file would get.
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
  if (!committed_ && !temp_name_.empty()) {
    ::unlinkat(folder_fd_, temp_name_.c_str(), 0);
  }
  forget_temporary(noted_);
  if (folder_fd_ >= 0) {
    ::close(folder_fd_);
  }
}

bool OutputFile::rename_to_final() {
  if (creation_ == Creation::replace) {
    return ::renameat(folder_fd_, temp_name_.c_str(), folder_fd_, final_name_.c_str()) == 0;
  }
  if (::renameat2(folder_fd_, temp_name_.c_str(), folder_fd_, final_name_.c_str(),
                  RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return false;
  }
  // A file system without renameat2's flag: a second link fails as well if
  // the name is taken, and never follows a link there.
  if (::linkat(folder_fd_, temp_name_.c_str(), folder_fd_, final_name_.c_str(), 0) != 0) {
    return false;
  }
  ::unlinkat(folder_fd_, temp_name_.c_str(), 0);
  temp_name_.clear();
  return true;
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
  unsent_ += bytes.size();
  if (unsent_ >= writeback_piece && !temp_name_.empty()) {
    unsent_ = 0;
    if (std::fflush(stream_) != 0) {
      fail_with_errno(errno);
      return false;
    }
#if defined(__linux__)
    // Starts the writing out of what came since the last piece, without
    // waiting for it; the sync at the end still says whether it all got
    // there.
    const off_t end = ::ftello(stream_);
    if (end > sent_to_) {
      static_cast<void>(
          ::sync_file_range(::fileno(stream_), sent_to_, end - sent_to_, SYNC_FILE_RANGE_WRITE));
      sent_to_ = end;
    }
#endif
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

Status OutputFile::commit() {
  if (!close_and_rename()) {
    return Failure{error_};
  }
  return {};
}

bool OutputFile::close_and_rename() {
  if (!ok() || stream_ == nullptr) {
    return false;
  }
  std::FILE* stream = stream_;
  stream_ = nullptr;
  // The data must be on the disk before the name points at it; a full disk
  // may say so only at the sync.
  if (std::fflush(stream) != 0 || (!temp_name_.empty() && ::fsync(::fileno(stream)) != 0)) {
    fail_with_errno(errno);
    std::fclose(stream);
    return false;
  }
  if (std::fclose(stream) != 0) {
    fail_with_errno(errno);
    return false;
  }
  if (!temp_name_.empty() && !rename_to_final()) {
    fail_with_errno(errno);
    return false;
  }
  forget_temporary(noted_);
  noted_ = -1;
  committed_ = true;
  return true;
}

}  // namespace host

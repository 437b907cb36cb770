/*
 * Collects output in a temporary beside the target and renames it over the target in commit().
 * Destroying the object without a successful commit removes the temporary, so the old target stays
 * as it was.
 */
#include "host/desktop/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace host {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  std::string pattern = path_ + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkstemp replaces the X's in place, hence the writable, terminated copy.
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    fail("cannot write " + path_);
    return;
  }
  temp_path_ = name.data();
  // mkstemp makes the file private; the finished file gets the mode any new
  // file would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  stream_ = ::fdopen(fd, "wb");
  if (stream_ == nullptr) {
    // Called before the close and the remove, either of which could change the errno it reports.
    fail("cannot write " + path_);
    ::close(fd);
    std::filesystem::remove(temp_path_);
  }
}

OutputFile::~OutputFile() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
  }
  // An empty temporary path means mkstemp failed and there is nothing to remove.
  if (!committed_ && !temp_path_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(temp_path_, ignored);
  }
}

void OutputFile::fail(const std::string& what) {
  error_ = what + ": " + std::strerror(errno);
}

bool OutputFile::commit() {
  if (stream_ == nullptr) {
    return false;
  }
  const bool written = std::ferror(stream_) == 0 && std::fflush(stream_) == 0;
  // Closed even after a failed flush, to release the stream; a failing close also stops the
  // rename.
  const bool closed = std::fclose(stream_) == 0;
  // Keeps the destructor from closing it again and makes a second commit return false.
  stream_ = nullptr;
  if (!written || !closed) {
    fail("cannot write " + path_);
    return false;
  }
  if (std::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    fail("cannot write " + path_);
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace host

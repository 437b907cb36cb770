// An output file of a run. A new or regular file is written under a short
// temporary name in the folder of its final one and renamed over it when
// complete, so that a failed or interrupted run leaves no partial file; a
// symlink is followed and the file it names is the one replaced. A device
// or a fifo is written in place, as a shell's > would (there is nothing to
// rename over it). A directory is refused. The temporary is made, renamed
// and removed relative to its folder's handle, so a folder moved during the
// run keeps nothing behind.
//
// Every failure is kept with its cause, in one line:
//   "cannot write out.png: No space left on device"
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "host/desktop/files/output_path.h"
#include "host/result.h"

namespace host {

class OutputFile {
 public:
  enum class Creation {
    // The path's symlinks are followed and what they lead to is replaced.
    replace,
    // A name chosen as free (F12, F9): the file is made there only while
    // nothing is, not even a link, which is never followed.
    new_name,
  };

  // Opens the temporary file (or the special file); ok() tells whether that
  // worked, error() why.
  explicit OutputFile(std::string path, Creation creation = Creation::replace);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // removes the temporary file unless committed

  // False once anything failed.
  [[nodiscard]] bool ok() const { return error_.empty(); }
  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] const std::string& path() const { return path_; }

  // Buffered; false (and error(), with the system's cause) when the bytes
  // could not be written, and from then on.
  [[nodiscard]] bool write(std::span<const std::uint8_t> bytes);
  // Whether the file can be written out of order (a regular file can, a
  // fifo or a device cannot): a video's muxer goes back to fill in sizes.
  [[nodiscard]] bool seekable() const { return seekable_; }
  // Moves the write position, as fseeko does (SEEK_SET, SEEK_CUR, SEEK_END);
  // the new position, or -1 (and error(), but for a file that cannot seek)
  // when that failed.
  [[nodiscard]] std::int64_t seek(std::int64_t offset, int whence);
  // Marks the file failed for a reason of the writer's own, unless it failed
  // already.
  void fail(std::string_view cause);

  // Flushes, syncs, closes and renames to the final name; the failure (also
  // in error()) if any of that failed.
  [[nodiscard]] Status commit();

 private:
  void fail_with_errno(int error);
  bool close_and_rename();
  void open_temporary(const std::string& folder);
  void open_in_place(const OutputTarget& target);
  [[nodiscard]] bool rename_to_final();

  std::string path_;        // as given, for messages
  std::string final_path_;  // where the file ends up: symlinks followed
  Creation creation_;
  // The temporary's folder, held open: the temporary is made, renamed and
  // removed relative to it, wherever the folder is moved meanwhile.
  int folder_fd_ = -1;
  std::string temp_name_;   // in that folder; empty when written in place
  std::string final_name_;  // the final name in that folder
  int noted_ = -1;          // where the signal handlers find the temporary
  std::FILE* stream_ = nullptr;
  std::uint64_t unsent_ = 0;  // bytes written since the disk was last asked to take them
  std::int64_t sent_to_ = 0;  // where the file was when it was
  std::string error_;
  bool committed_ = false;
  bool seekable_ = false;
};

}  // namespace host

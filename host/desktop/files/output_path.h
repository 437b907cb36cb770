// Where an output path leads, looked at before anything is written: the
// file a symlink names (followed to its end), whether that exists and what
// it is, and an identity by which two paths for the same file are told to
// be the same.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace host {

enum class OutputKind {
  absent,     // nothing there yet: created under a temporary name, renamed when complete
  regular,    // a file: replaced in the same way
  directory,  // refused
  special,    // a device, a fifo: written in place, as a shell's > would
};

struct OutputTarget {
  int error = 0;  // errno when the path cannot lead to a file (missing folder, loop, ...)
  OutputKind kind = OutputKind::absent;
  std::string path;    // the given path with every symlink at its end followed
  std::string folder;  // where `path` lives: its temporary goes there
  // Written where it is, without a temporary: a device or a fifo, or a file
  // reached through a link that names an open file (/dev/stdout), not a
  // place in a folder.
  bool in_place = false;
  // The file's device and inode; for an absent file, its folder's, and
  // its name.
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;
};

[[nodiscard]] OutputTarget resolve_output(std::string_view given);

// Whether two paths lead to the same file (or the same name in the same
// folder); paths that cannot be resolved are compared as written, once
// their symlinks are followed as far as they go.
[[nodiscard]] bool same_output(const OutputTarget& a, const OutputTarget& b);

}  // namespace host

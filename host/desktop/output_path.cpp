/*
 * Works out what an output path leads to, so that two spellings of one destination can be
 * recognised as the same. resolve_output follows symbolic links one at a time until it meets an
 * existing entry or a free name, and records a device and inode for it; a refusal leaves through
 * failed, with an errno value in the target. same_output compares two such results without
 * touching the disk.
 */
#include "host/desktop/output_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace host {

namespace {

// As the kernel allows before it gives up with ELOOP.
constexpr int max_symlinks = 40;

struct Split {
  std::string folder;
  std::string name;
};

// "a.png" gives "." and "a.png", "/a.png" gives "/" and "a.png", and "out/" gives "out" with an
// empty name, which resolve_output refuses.
Split split(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return {".", path};
  }
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool read_link(const std::string& path, std::string& target) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) {
      return false;
    }
    // readlink cuts a long target without saying so, and a full buffer may hold only part of it: a
    // 256-byte target is read again with 512.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      target.assign(buffer.data(), static_cast<std::size_t>(length));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

OutputTarget failed(OutputTarget target, int error) {
  target.error = error;
  return target;
}

}  // namespace

OutputTarget resolve_output(std::string_view given) {
  OutputTarget target;
  target.path = given;
  if (target.path.empty()) {
    return failed(std::move(target), ENOENT);
  }
  for (int links = 0;; ++links) {
    Split parts = split(target.path);
    target.folder = parts.folder;
    struct stat status {};
    if (parts.name.empty()) {
      // "out/" names a folder, whether or not there is one.
      const bool found = ::stat(target.path.c_str(), &status) == 0;
      return failed(std::move(target), found && !S_ISDIR(status.st_mode) ? ENOTDIR : EISDIR);
    }
    // lstat sees the link itself, so a dangling link is followed to the free name it points at.
    if (::lstat(target.path.c_str(), &status) != 0) {
      if (errno != ENOENT) {
        return failed(std::move(target), errno);
      }
      struct stat folder {};
      if (::stat(parts.folder.c_str(), &folder) != 0) {
        return failed(std::move(target), errno);
      }
      if (!S_ISDIR(folder.st_mode)) {
        return failed(std::move(target), ENOTDIR);
      }
      // An absent file has no inode yet, so its folder's identity and its own name stand for it.
      target.kind = OutputKind::absent;
      target.device = folder.st_dev;
      target.inode = folder.st_ino;
      target.name = std::move(parts.name);
      return target;
    }
    if (S_ISLNK(status.st_mode)) {
      std::string link;
      // Forty links have been followed by now; the 41st is refused, which also ends a loop of
      // links.
      if (links == max_symlinks) {
        return failed(std::move(target), ELOOP);
      }
      if (!read_link(target.path, link) || link.empty()) {
        return failed(std::move(target), errno);
      }
      // A relative link is read from the link's own folder.
      const bool here = target.path.find('/') == std::string::npos;
      target.path = link.front() == '/' || here ? link : parts.folder + "/" + link;
      continue;
    }
    target.kind = S_ISREG(status.st_mode)   ? OutputKind::regular
                  : S_ISDIR(status.st_mode) ? OutputKind::directory
                                            : OutputKind::special;
    target.device = status.st_dev;
    target.inode = status.st_ino;
    return target;
  }
}

bool same_output(const OutputTarget& a, const OutputTarget& b) {
  if (a.error != 0 || b.error != 0) {
    return a.error != 0 && b.error != 0 && a.path == b.path;
  }
  // The name is set for absent files alone, which keeps a new file in a folder distinct from the
  // folder itself.
  return a.device == b.device && a.inode == b.inode && a.name == b.name;
}

}  // namespace host

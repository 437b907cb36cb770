#include "host/desktop/files/output_path.h"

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

// Where the symlinks at the end of `path` lead, read link by link: the name
// a temporary can be renamed to. `through_proc` tells that a link in /proc
// was read (/dev/stdout is one): those name open files, not paths, and
// what they lead to is written in place.
struct Walk {
  int error = 0;
  std::string path;
  Split parts;
  bool through_proc = false;
};

Walk walk_links(std::string path) {
  Walk walk;
  for (int links = 0;; ++links) {
    walk.parts = split(path);
    struct stat status {};
    if (walk.parts.name.empty() || ::lstat(path.c_str(), &status) != 0 ||
        !S_ISLNK(status.st_mode)) {
      walk.path = std::move(path);
      return walk;
    }
    std::string link;
    if (links == max_symlinks) {
      walk.error = ELOOP;
      return walk;
    }
    if (!read_link(path, link) || link.empty()) {
      walk.error = errno != 0 ? errno : ENOENT;
      return walk;
    }
    walk.through_proc = walk.through_proc || path.rfind("/proc/", 0) == 0;
    // A relative link is read from the link's own folder.
    const bool here = path.find('/') == std::string::npos;
    path = link.front() == '/' || here ? link : walk.parts.folder + "/" + link;
  }
}

}  // namespace

OutputTarget resolve_output(std::string_view given) {
  OutputTarget target;
  target.path = given;
  if (target.path.empty()) {
    return failed(std::move(target), ENOENT);
  }
  struct stat status {};
  if (target.path.back() == '/') {
    // "out/" names a folder, whether or not there is one.
    const bool found = ::stat(target.path.c_str(), &status) == 0;
    return failed(std::move(target), found && !S_ISDIR(status.st_mode) ? ENOTDIR : EISDIR);
  }
  // The kernel's own answer first, symlinks followed: what is there.
  if (::stat(target.path.c_str(), &status) == 0) {
    target.device = status.st_dev;
    target.inode = status.st_ino;
    if (S_ISDIR(status.st_mode)) {
      target.kind = OutputKind::directory;
      return target;
    }
    if (!S_ISREG(status.st_mode)) {
      target.kind = OutputKind::special;
      target.in_place = true;
      return target;
    }
    target.kind = OutputKind::regular;
    const Walk walk = walk_links(target.path);
    struct stat found {};
    const bool same_file = walk.error == 0 && ::lstat(walk.path.c_str(), &found) == 0 &&
                           found.st_dev == status.st_dev && found.st_ino == status.st_ino;
    if (!same_file || walk.through_proc) {
      // An open file, not a name in a folder: written in place.
      target.in_place = true;
      return target;
    }
    target.path = walk.path;
    target.folder = walk.parts.folder;
    return target;
  }
  if (errno != ENOENT) {
    return failed(std::move(target), errno);
  }
  // Nothing there yet (or a symlink to a name not there yet): the file is
  // made where the links lead.
  Walk walk = walk_links(target.path);
  if (walk.error != 0) {
    return failed(std::move(target), walk.error);
  }
  target.path = std::move(walk.path);
  target.folder = walk.parts.folder;
  struct stat folder {};
  if (::stat(target.folder.c_str(), &folder) != 0) {
    return failed(std::move(target), errno);
  }
  if (!S_ISDIR(folder.st_mode)) {
    return failed(std::move(target), ENOTDIR);
  }
  target.kind = OutputKind::absent;
  target.device = folder.st_dev;
  target.inode = folder.st_ino;
  target.name = std::move(walk.parts.name);
  return target;
}

bool same_output(const OutputTarget& a, const OutputTarget& b) {
  if (a.error != 0 || b.error != 0) {
    return a.error != 0 && b.error != 0 && a.path == b.path;
  }
  return a.device == b.device && a.inode == b.inode && a.name == b.name;
}

}  // namespace host

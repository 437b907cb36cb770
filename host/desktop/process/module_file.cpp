/*
 * Loads a shared module from paths built on the running executable's folder, so the working
 * directory does not matter unless that folder cannot be read and "." stands in.
 */
#include "host/desktop/process/module_file.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>

namespace host {

namespace {

// The folder of the running executable, from /proc/self/exe.
std::string executable_folder() {
  std::array<char, 4096> path{};
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) {
    return ".";
  }
  // readlink writes no terminating zero, so the length bounds the string.
  const std::string full(path.data(), static_cast<std::size_t>(length));
  const std::size_t slash = full.rfind('/');
  return slash == std::string::npos ? "." : full.substr(0, slash);
}

}  // namespace

void* open_module(const char* file, const char* installed, std::string& why) {
  const std::string folder = executable_folder();
  for (const std::string& path : {folder + "/" + file, folder + "/" + installed}) {
    // RTLD_NOW makes a module with an unresolved function fail here, not at a later call.
    if (void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      return module;
    }
    const char* error = ::dlerror();
    why = error != nullptr ? error : path;
  }
  return nullptr;
}

}  // namespace host

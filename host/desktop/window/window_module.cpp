// open_window for mode13 itself: loads the window module from beside the
// executable (once; it stays loaded, since the window it opens lives in it).
#include "host/desktop/window/window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <string>

#include "host/desktop/window/window_host.h"

namespace host {

namespace {

// The folder of the running executable, from /proc/self/exe.
std::string executable_folder() {
  std::array<char, 4096> path{};
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) {
    return ".";
  }
  const std::string full(path.data(), static_cast<std::size_t>(length));
  const std::size_t slash = full.rfind('/');
  return slash == std::string::npos ? "." : full.substr(0, slash);
}

// Beside the executable (the build tree), else where an install puts it.
void* open_module(std::string& tried) {
  const std::string folder = executable_folder();
  for (const std::string& path :
       {folder + "/" + window_module_file, folder + "/" + MODE13_INSTALLED_WINDOW_MODULE}) {
    if (void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      return module;
    }
    const char* why = ::dlerror();
    tried = why != nullptr ? why : path;
  }
  return nullptr;
}

OpenWindow load_window_module(std::string& error) {
  static OpenWindow entry = nullptr;
  static std::string failure;
  if (entry == nullptr && failure.empty()) {
    std::string tried;
    void* module = open_module(tried);
    if (module == nullptr) {
      failure = "cannot load the window (" + tried + "); --headless renders to files";
    } else {
      entry = reinterpret_cast<OpenWindow>(::dlsym(module, window_module_entry));
      if (entry == nullptr) {
        failure = std::string(window_module_file) + " has no " + window_module_entry +
                  "; --headless renders to files";
      }
    }
  }
  error = failure;
  return entry;
}

}  // namespace

Result<std::unique_ptr<pc::Host>> open_window(const Options& options,
                                              std::span<FrameSink* const> sinks, RunStats* stats) {
  std::string error;
  const OpenWindow entry = load_window_module(error);
  if (entry == nullptr) {
    return Failure{error};
  }
  std::unique_ptr<pc::Host> window;
  entry(options, sinks, stats, error, window);
  if (window == nullptr) {
    return Failure{error};
  }
  return window;
}

}  // namespace host

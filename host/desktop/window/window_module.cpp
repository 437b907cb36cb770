// open_window for mode13 itself: loads the window module from beside the
// executable (once; it stays loaded, since the window it opens lives in it).
#include "host/desktop/window/window_module.h"

#include <dlfcn.h>

#include <string>

#include "host/desktop/process/module_file.h"
#include "host/desktop/window/window_host.h"

namespace host {

namespace {

// The entry point and the failure text are both static, so loading is tried once: a later call
// returns the same pointer, or the same message without another attempt.
OpenWindow load_window_module(std::string& error) {
  static OpenWindow entry = nullptr;
  static std::string failure;
  if (entry == nullptr && failure.empty()) {
    std::string tried;
    void* module = open_module(window_module_file, MODE13_INSTALLED_WINDOW_MODULE, tried);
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
  // Empty after a successful load, so whatever the caller had in error is replaced either way; a
  // null return comes with a message.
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
  // The module answers through its last two arguments, window on success and error otherwise, so a
  // null window is what marks a failure.
  entry(options, sinks, stats, error, window);
  if (window == nullptr) {
    return Failure{error};
  }
  return window;
}

}  // namespace host

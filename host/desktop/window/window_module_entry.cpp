// The window module's entry point: open_window under a name dlsym finds.
#include "host/desktop/window/window_host.h"
#include "host/desktop/window/window_module.h"

extern "C" [[gnu::visibility("default")]] void mode13_open_window(
    const host::Options& options, std::span<host::FrameSink* const> sinks, host::RunStats* stats,
    std::string& error, std::unique_ptr<pc::Host>& window) {
  // Across the module's edge as a plain pair: the window, or the line.
  auto opened = host::open_window(options, sinks, stats);
  if (opened) {
    window = opened.take();
  } else {
    error = opened.error();
  }
}

// The entry point has the type the executable looks it up by.
static_assert(std::is_same_v<decltype(&mode13_open_window), host::OpenWindow>);

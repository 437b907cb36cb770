// The window module's entry point: open_window under a name dlsym finds.
#include "host/desktop/window/window_host.h"
#include "host/desktop/window/window_module.h"

extern "C" [[gnu::visibility("default")]] void mode13_open_window(
    const host::Options& options, std::span<host::FrameSink* const> sinks, host::RunStats* stats,
    std::string& error, std::unique_ptr<pc::Host>& window) {
  window = host::open_window(options, sinks, stats, error);
}

// The entry point has the type the executable looks it up by.
static_assert(std::is_same_v<decltype(&mode13_open_window), host::OpenWindow>);

// The seam between mode13 and its window module (mode13-window.so, beside
// the executable): the module's one entry point, by name and type. mode13
// loads the module, and with it SDL2, only when a window is asked for, so a
// headless run starts without them.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "host/desktop/command_line/command_line.h"
#include "host/frame_sink.h"
#include "host/run_stats.h"
#include "pc/virtual/host.h"

namespace host {

inline constexpr const char* window_module_file = "mode13-window.so";
inline constexpr const char* window_module_entry = "mode13_open_window";

// open_window, as the module exports it.
using OpenWindow = void (*)(const Options& options, std::span<FrameSink* const> sinks,
                            RunStats* stats, std::string& error, std::unique_ptr<pc::Host>& window);

}  // namespace host

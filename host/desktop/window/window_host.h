// The window front end (SDL2): presents video memory through the DAC,
// integer-scaled and letterboxed, feeds keys to the keyboard controller and
// the mouse to the mouse driver, and paces the machine to --fps.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "host/desktop/command_line/command_line.h"
#include "host/frame_sink.h"
#include "host/result.h"
#include "host/run_stats.h"
#include "pc/virtual/host.h"

namespace host {

// Opens the window; the failure's line when there is no display or the build
// has no window.
[[nodiscard]] Result<std::unique_ptr<pc::Host>> open_window(const Options& options,
                                                            std::span<FrameSink* const> sinks,
                                                            RunStats* stats);

}  // namespace host

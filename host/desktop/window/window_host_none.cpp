#include "host/desktop/window/window_host.h"

namespace host {

// Built without SDL2: there is no window to open.
Result<std::unique_ptr<pc::Host>> open_window(const Options& /*options*/,
                                              std::span<FrameSink* const> /*sinks*/,
                                              RunStats* /*stats*/) {
  return Failure{
      "this build has no window (it was built without SDL2); --headless renders to files"};
}

}  // namespace host

// Input logs as files: written through the output rules (a temporary,
// renamed when complete), read whole.
#pragma once

#include <string>
#include <variant>

#include "host/desktop/files/output_file.h"
#include "host/input_log.h"

namespace host {

// Writes the log and commits the file; false (and file.error()) on failure.
[[nodiscard]] bool save_input_log(OutputFile& file, const InputLog& log);

// The log in `path`, or one line naming the file, the line and the fault
// ("paint.log:7: unknown event 'jump'"), or why it cannot be read.
[[nodiscard]] std::variant<InputLog, std::string> load_input_log(const std::string& path);

}  // namespace host

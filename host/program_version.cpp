/*
 * Appends to a copy of the name: "prog", "2.1" and "1.0.0" give "prog 2.1 (mode13 1.0.0)".
 */
#include "host/program_version.h"

namespace host {

std::string version_line(std::string_view name, std::string_view version,
                         std::string_view runtime) {
  std::string line(name);
  if (name == "mode13") {
    return line.append(" ").append(runtime);  // the runner is its own program
  }
  if (!version.empty()) {
    line.append(" ").append(version);
  }
  return line.append(" (mode13 ").append(runtime).append(")");
}

}  // namespace host

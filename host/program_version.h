// The line a program's --version prints, which its input logs name (their
// `version` line) and its files say wrote them: the same on the desktop and
// on the page, so that a log made in one replays in the other.
#pragma once

#include <string>
#include <string_view>

namespace host {

// "mode13 1.0.0" for the runner itself; "NAME VERSION (mode13 1.0.0)" for a
// program of the toolkit's ("NAME (mode13 1.0.0)" when it gives no version).
// `runtime` is mode13's own version.
[[nodiscard]] std::string version_line(std::string_view name, std::string_view version,
                                       std::string_view runtime);

}  // namespace host

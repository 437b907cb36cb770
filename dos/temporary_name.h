// The name a file is written under until it is complete: MODE13.$$$ in the
// final name's own folder (and drive), so that the rename that finishes it
// stays within one folder, as DOS requires.
//
//   temporary_name("C:\\OUT\\D.BIN", out)  gives  "C:\\OUT\\MODE13.$$$"
#pragma once

#include <cstddef>
#include <span>

namespace dos {

// The temporary for `path` (NUL-terminated) into `out`, NUL-terminated;
// MODE13.$$0 when `path` names MODE13.$$$ itself. False when it does not fit.
[[nodiscard]] bool temporary_name(const char* path, std::span<char> out);

}  // namespace dos

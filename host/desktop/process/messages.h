// The one-line messages mode13 writes on stderr. Whatever a user typed may
// be quoted in them, so they are made printable first: a newline in a file
// name must not split the line, and an escape sequence must not reach the
// terminal.
#pragma once

#include <string>
#include <string_view>

namespace host {

// `text` with every control character, C1 control and byte that is not
// part of valid UTF-8 written as an escape (\n, \t, \r, \e, \xHH), and a
// backslash as \\; other UTF-8 text is kept as it is.
[[nodiscard]] std::string printable(std::string_view text);

// "<program>: <line>" on stderr, made printable. A stderr that cannot be
// written (a closed pipe, a full disk) leaves nothing more to say: the
// failure is ignored and the run's exit status stays what it is.
void say(std::string_view program, std::string_view line);

}  // namespace host

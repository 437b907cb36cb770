// snprintf's formatting for the DOS runtime's small C library, which has no
// C library under it (dos/c_library.cpp gives snprintf and vsnprintf on it).
//
// The conversions %d %i %u %x %X %c %s and %%, with the flags '-' (to the
// left), '0' (zeros after the sign; integers only), '+' and ' ' (the sign of
// a signed integer), a width (digits, or * from the arguments) and the
// length modifiers l and z. Anything else after a '%' (a precision, %f, %p)
// is written as it stands and takes no argument. %s of a null pointer writes
// "(null)".
#pragma once

#include <cstdarg>
#include <cstddef>

namespace dos {

// As vsnprintf: at most size - 1 characters go to `out`, always followed by
// a NUL when size is at least 1 (`out` may be null when size is 0). Returns
// the length the whole text would have had, or -1 when that is beyond an int.
int format_list(char* out, std::size_t size, const char* format, std::va_list args);

}  // namespace dos

// The DOS services the front end uses (interrupt 0x21): messages, and one
// output file. Buffers and names are passed by 16-bit offset, so they must
// lie in the first 64 KiB of the program's segment (the image, its bss and
// its stack do).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace dos {

inline constexpr std::uint16_t standard_output = 1;
inline constexpr std::uint16_t standard_error = 2;

// Writes the bytes to an open handle; false unless all were written.
[[nodiscard]] bool write(std::uint16_t handle, std::span<const std::uint8_t> bytes);
// Writes a NUL-terminated line and a CR LF.
void say(std::uint16_t handle, const char* line);

// Creates or truncates `path` (NUL-terminated); its handle, or nothing.
[[nodiscard]] std::optional<std::uint16_t> create_file(const char* path);
[[nodiscard]] bool close_file(std::uint16_t handle);
void delete_file(const char* path);
// Gives the file `from` the name `to`, in the same folder; false when `to`
// exists already (DOS replaces nothing) or the name cannot be taken.
[[nodiscard]] bool rename_file(const char* from, const char* to);

}  // namespace dos

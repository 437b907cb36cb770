// The BIOS data area: 256 bytes at 0040:0000 that the BIOS keeps its state
// in, and the timer that advances its tick count.
//
//   offset  size  content
//   0x17    1     keyboard shift flags (bit 0 right shift, 1 left shift,
//                 2 ctrl, 3 alt)
//   0x1A    2     keyboard buffer head (offset within segment 0x40)
//   0x1C    2     keyboard buffer tail
//   0x1E    32    keyboard buffer: 16 key words, at most 15 in use
//   0x49    1     current video mode
//   0x4A    2     text columns
//   0x50    16    cursor position of each of 8 pages (column, then row)
//   0x60    2     cursor shape (end scan line, then start)
//   0x62    1     the page on display
//   0x6C    4     timer tick count
//   0x80    2     keyboard buffer start (0x1E)
//   0x82    2     keyboard buffer end (0x3E)
//   0x84    1     text rows less one
//   0x85    2     character height in scan lines
#pragma once

#include <cstdint>

namespace pc {

namespace bda {
inline constexpr std::uint16_t segment = 0x0040;
inline constexpr std::uint16_t shift_flags = 0x17;
inline constexpr std::uint16_t keyboard_head = 0x1A;
inline constexpr std::uint16_t keyboard_tail = 0x1C;
inline constexpr std::uint16_t keyboard_buffer = 0x1E;
inline constexpr std::uint16_t keyboard_buffer_end = 0x3E;
inline constexpr std::uint16_t video_mode = 0x49;
inline constexpr std::uint16_t text_columns = 0x4A;
inline constexpr std::uint16_t cursor_positions = 0x50;
inline constexpr std::uint16_t cursor_shape = 0x60;
inline constexpr std::uint16_t active_page = 0x62;
inline constexpr std::uint16_t tick_count = 0x6C;
inline constexpr std::uint16_t keyboard_start_pointer = 0x80;
inline constexpr std::uint16_t keyboard_end_pointer = 0x82;
inline constexpr std::uint16_t text_rows_less_one = 0x84;
inline constexpr std::uint16_t character_height = 0x85;
}  // namespace bda

// The system timer runs at 1193182 Hz and the BIOS counts one tick every
// 65536 of its periods, about 18.2 ticks a second.
inline constexpr std::uint64_t timer_hz = 1193182;
inline constexpr std::uint64_t timer_periods_per_tick = 65536;

}  // namespace pc

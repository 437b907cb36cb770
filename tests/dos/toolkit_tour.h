// A program that calls the toolkit's operations the demonstration leaves
// alone (text mode, the off-screen page, palette entries, fades and reads,
// the retrace wait, lines, circles, rectangles, key reads, the mouse, the
// averaged random numbers) and leaves what they drew and answered on the
// screen, so that a dump of its last screen can be compared between the
// real PC and the virtual one.
#pragma once

namespace tour {

// Where the tour leaves its answers: row 196 on, each answer four pixels
// (its bytes, low first). The first is the tick count read at start; the
// next `mouse_answers` are the mouse's.
inline constexpr int answers_row = 196;
inline constexpr int mouse_answers = 8;

// Needs one key in the BIOS buffer (the headless virtual PC answers a wait
// with Escape; the DOS wrapper puts Escape there); without a mouse driver it
// asks the mouse nothing more.
// Returns 0, or 1 when the off-screen page cannot be had.
int toolkit_tour();

}  // namespace tour

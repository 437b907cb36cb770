// A program that calls the toolkit's operations the demonstration leaves
// alone (text mode, the off-screen page, palette entries, fades and reads,
// the retrace wait, lines, circles, rectangles, key reads, the mouse, the
// averaged random numbers) and leaves what they drew and answered on the
// screen, so that a dump of its last screen can be compared between the
// real PC and the virtual one.
#pragma once

namespace tour {

// Needs one key in the BIOS buffer (the headless virtual PC answers a wait
// with Escape; the DOS wrapper puts Escape there) and a mouse driver.
// Returns 0, or 1 when the off-screen page cannot be had.
int toolkit_tour();

}  // namespace tour

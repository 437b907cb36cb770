// A program that writes text through the video BIOS (teletype output, write
// character and attribute, write string, the cursor) in mode 0x13 and in
// text mode, so that the screens it leaves can be compared between the real
// PC and the virtual one. Its frames (keyboard polls) are its stages:
//
//   frame 1  mode 0x13: glyphs in colours, a wrapped line, a scroll
//   frame 2  text mode, 25 rows: attributes, strings of pairs, a scroll
//   frame 3  text mode with the 8 x 8 font: 50 rows
//
// and Escape at any poll ends it there.
#pragma once

namespace tour {

int text_tour();

}  // namespace tour

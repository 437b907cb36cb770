// The seed-independent part of set-up: the base palette, the colour index
// and the shade table, with the palette loaded into the adapter and the
// shade table's picture on the screen, as demo::main leaves them.
#pragma once

#include "fast/tables.h"

namespace fast {

// Fills the program-wide buffers (Palette, BucketList, BucketEnds,
// ShadeTable), loads the palette and draws the shade table's picture; the
// screen must be in mode 0x13. Returns the set-up tables, with the match
// table: those the build generated, where it could run its generator, or
// else those of literal_set_up, run now.
const SetUpTables& load_set_up();

// For a run that goes on from a kept frame (fast/snapshot.h): the tables
// load_set_up gives, without a set-up (null while there are none: a build
// that runs the literal set-up, before its first), and copied into the
// program-wide buffers alone, nothing asked of the machine.
const SetUpTables* known_set_up();
void copy_set_up(const SetUpTables& t);

}  // namespace fast

// TOUR.COM: the toolkit tour on the real PC. Its test runs (/F) find Escape
// in the BIOS keyboard buffer, as the headless virtual PC answers the tour's
// wait for a key.
#include "host/run_program.h"
#include "tests/dos/toolkit_tour.h"

int main(int argc, char** argv) {
  return mode13::run_program(argc, argv, tour::toolkit_tour);
}

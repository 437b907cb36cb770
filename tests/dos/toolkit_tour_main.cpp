// toolkit_tour: the toolkit tour on the virtual PC, with mode13's options.
#include "host/run_program.h"
#include "tests/dos/toolkit_tour.h"

int main(int argc, char** argv) {
  return mode13::run_program(argc, argv, tour::toolkit_tour);
}

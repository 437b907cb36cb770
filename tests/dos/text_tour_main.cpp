// text_tour: the text tour on the virtual PC, with mode13's options.
#include "host/run_program.h"
#include "tests/dos/text_tour.h"

int main(int argc, char** argv) {
  return mode13::run_program(argc, argv, tour::text_tour, {.name = "text_tour"});
}

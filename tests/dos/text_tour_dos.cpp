// TEXT.COM: the text tour on the real PC.
#include "host/run_program.h"
#include "tests/dos/text_tour.h"

int main(int argc, char** argv) {
  return mode13::run_program(argc, argv, tour::text_tour);
}

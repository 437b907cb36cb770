/*
 * Passes the command line and demo::main to run_program, whose result becomes the exit status.
 */
#include "demo/driver.h"
#include "host/desktop/run_program.h"

int main(int argc, char** argv) {
  return mode13::run_program(argc, argv, demo::main);
}

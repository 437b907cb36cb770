/*
 * Exits with the parser's status if it set one, otherwise runs the options.
 */
#include "host/command_line.h"
#include "host/run.h"

int main(int argc, char** argv) {
  const host::Parsed parsed = host::parse_command_line(argc, argv);
  if (parsed.exit_status) {
    return *parsed.exit_status;
  }
  return host::run(parsed.options);
}

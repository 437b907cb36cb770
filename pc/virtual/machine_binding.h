// Which machine a program's calls reach: the one bound to its thread.
//
// The free functions of pc/pc.h take no machine: a real-mode program has one
// PC under it. Here a front end, a test or a tool binds a machine of its own
// to the thread that runs the program, for a scope:
//
//   pc::BoundMachine machine;        // a machine at power-on, bound until it goes
//   machine.boot({.tick_count = ticks});
//   machine.attach(&front_end);
//   demo::main();                    // every in8, interrupt, peek... reaches it
//
// or, for a machine that lives longer than the scope that runs on it,
//
//   const pc::MachineBinding binding(machine);
//
// Bindings nest: each restores the one before it when it ends, so a scope
// can run a program on a second machine and hand back the first. A thread
// starts with none, and threads never see each other's.
//
// A call on a thread with no machine bound goes to that thread's own
// machine, made at power-on on first use with no front end (nothing shown,
// a wait for a key answered with Escape). So a program linked without the
// runner still runs as the toolkit documents, the toolkit's start-up (which
// takes the screen's address before main) has a screen to point at, and two
// threads that bind nothing still share nothing.
#pragma once

#include "pc/virtual/machine.h"

namespace pc {

class MachineBinding {
 public:
  explicit MachineBinding(Machine& machine) noexcept;
  MachineBinding(const MachineBinding&) = delete;
  MachineBinding& operator=(const MachineBinding&) = delete;
  MachineBinding(MachineBinding&&) = delete;
  MachineBinding& operator=(MachineBinding&&) = delete;
  ~MachineBinding();

 private:
  Machine* previous_;
};

// A machine of its own, at power-on (booted with `config`) and bound to this
// thread from its construction to its end.
class BoundMachine : public Machine {
 public:
  explicit BoundMachine(const BootConfig& config = {});

 private:
  MachineBinding binding_{*this};
};

// The machine bound to this thread, or nullptr when none is.
[[nodiscard]] Machine* bound_machine() noexcept;

}  // namespace pc

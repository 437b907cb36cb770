// The hook through which the machine hands control back to its front end.
//
// The program running on the machine never yields. At the moments where real
// hardware would have moved on by itself, the machine calls its Host:
//
//   keyboard_poll  the program read port 0x60. The front end may pump its
//                  events, feed key codes and mouse state in, present the
//                  screen and pace the machine to its set speed.
//   retrace_poll   the program read port 0x3DA while waiting for the display:
//                  the front end lets the machine clock move on.
//   wait_for_key   the program waits in int 0x16 and no key is buffered: the
//                  front end must deliver events until a key is buffered.
#pragma once

namespace pc {

class Machine;

class Host {
 public:
  Host() = default;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  virtual ~Host() = default;

  virtual void keyboard_poll(Machine& machine) = 0;
  virtual void retrace_poll(Machine& machine) = 0;
  virtual void wait_for_key(Machine& machine) = 0;
};

// How a front end with no one at the keys answers a wait for a key: Escape
// goes down and up, so the program reads the key that ends it.
void answer_with_escape(Machine& machine);

// The baseline front end: no screen and no keyboard. The clock moves on by
// one scan line per status read; a wait for a key is answered with Escape.
class NullHost final : public Host {
 public:
  void keyboard_poll(Machine& machine) override;
  void retrace_poll(Machine& machine) override;
  void wait_for_key(Machine& machine) override;
};

}  // namespace pc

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

#include <cstdint>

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

  // Going back in a run's time, which a program that never returns allows
  // only by running it again from boot: once the program has ended, the
  // frame the front end wants the run made again up to (0: none). The run
  // then boots a new machine, gives it the input the last one had, calls
  // rerun() and starts the program again.
  [[nodiscard]] virtual std::uint64_t rerun_to() const { return 0; }
  virtual void rerun() {}
  // The same from a frame kept on the way (host/kept_points.h) instead of
  // from boot: the new machine is put back as it was at the end of the
  // keyboard poll of `frame` (<= rerun_to()), and the program makes that
  // poll again (the same moment, no new frame, the machine's clock not to
  // move), then goes on. False: the front end cannot from that frame; a
  // point before it is offered, and with none the run is made again from
  // boot, after rerun().
  [[nodiscard]] virtual bool rerun_from(std::uint64_t /*frame*/) { return false; }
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

// Frames out to the terminal on a thread of their own, so that a terminal
// slower than the machine holds up nothing. The machine hands over every
// frame it draws; the thread takes the newest one each time the last has
// gone out, turns it into cells (terminal_screen.h) and writes it in one
// write. Frames handed over in between are dropped, never queued, and the
// demonstration keeps its pace.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "host/desktop/terminal/terminal_screen.h"
#include "host/desktop/terminal/terminal_session.h"
#include "host/desktop/terminal/terminal_text.h"
#include "host/screen_image.h"

namespace host {

class TerminalPresenter {
 public:
  struct Shown {
    std::uint64_t frames = 0;  // written
    std::uint64_t bytes = 0;
    std::uint64_t first_ns = 0;  // when the first and the last went out
    std::uint64_t last_ns = 0;
    TerminalLayout layout;
    int error = 0;  // the errno of a write that failed; nothing is sent after it
  };

  // Writes to the terminal of the TerminalSession, which must be open
  // while the presenter lives.
  // `name`: the program's, in what it says on the terminal.
  // `half`: never the full size.
  explicit TerminalPresenter(TerminalColours colours, std::string name = "mode13",
                             bool half = false);
  TerminalPresenter(const TerminalPresenter&) = delete;
  TerminalPresenter& operator=(const TerminalPresenter&) = delete;
  ~TerminalPresenter();  // finish()

  // Lets the frame going out finish and sends no more; shown() is then
  // final.
  void finish();

  // The screen as it is now (64000 colour numbers, the DAC's 768 levels):
  // it replaces any frame handed over that has not gone out yet.
  void show(ScreenPixels pixels, std::span<const std::uint8_t> dac);
  // A text screen (its cells and colours), shown as characters.
  void show_text(const TextScreen& screen, std::span<const std::uint8_t> dac);
  // The terminal's title (terminal_title's bytes), sent before the next
  // frame, or by itself when no frame comes; again whenever the picture is
  // drawn whole (after a resize or a stop and continue). The same title
  // again sends nothing.
  void set_title(std::string title);
  // Waits until the last frame handed over has gone out.
  void flush();
  [[nodiscard]] Shown shown();

 private:
  struct Frame {
    std::array<std::uint8_t, screen_pixels> pixels{};
    std::array<std::uint8_t, dac_bytes> dac{};
    // Text mode: the cells and how they are coloured instead of pixels.
    bool text = false;
    std::array<std::uint8_t, 2 * pc::text_columns * 50> cells{};
    TextScreen text_screen;
  };

  void run();
  void write_out(std::string_view bytes, Shown& shown);
  void write_title(const std::string& title, Shown& shown);

  TerminalScreen screen_;  // the thread's alone
  TerminalText text_;      // the thread's alone
  bool showed_text_ = false;
  std::unique_ptr<Frame> newest_ = std::make_unique<Frame>();
  std::unique_ptr<Frame> working_ = std::make_unique<Frame>();
  std::mutex mutex_;
  std::condition_variable changed_;
  bool waiting_ = false;  // newest_ holds a frame not yet taken
  std::string title_;     // the newest title asked for
  bool title_waiting_ = false;
  std::string sent_title_;  // the thread's alone
  bool busy_ = false;       // a frame is going out
  bool stopping_ = false;
  std::atomic<bool> abandon_{false};  // a frame held up by the terminal is given up
  Shown shown_;
  std::thread thread_;  // last: starts once the rest is ready
};

}  // namespace host

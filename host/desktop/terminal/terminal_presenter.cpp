/*
 * Passes the machine's newest picture and title to a writer thread that sends them to the
 * terminal. The machine's side copies each picture into one buffer under the mutex and wakes the
 * thread, which swaps that buffer for its own and then draws and writes with the mutex released. A
 * slow write therefore never blocks the caller, and pictures that arrive meanwhile overwrite one
 * another. A write error is kept in the shared result and ends the thread.
 */
#include "host/desktop/terminal/terminal_presenter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include "host/desktop/window/run_title.h"

namespace host {

namespace {

// A stop signal does not notify the condition variable, so flush() wakes this often to look for
// one.
constexpr std::chrono::milliseconds flush_wait{50};

std::uint64_t now_ns() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace

TerminalPresenter::TerminalPresenter(TerminalColours colours, std::string name, bool half)
    : screen_(colours, std::move(name), half), text_(colours), thread_([this] { run(); }) {}

TerminalPresenter::~TerminalPresenter() {
  finish();
}

// The destructor calls this again after an explicit call; the thread is no longer joinable then,
// so the second call returns at once.
void TerminalPresenter::finish() {
  if (!thread_.joinable()) {
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_ = false;  // what has not started stays unsent
  }
  // A write may be under way without the mutex, so it polls this atomic instead of stopping_;
  // without it the join could wait on a terminal that does not read.
  abandon_.store(true);
  changed_.notify_all();
  thread_.join();
}

void TerminalPresenter::show(ScreenPixels pixels, std::span<const std::uint8_t> dac) {
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) {
      return;
    }
    // If three frames arrive during one write, each overwrites the last here and only the third
    // goes out.
    std::copy_n(pixels.begin(), screen_pixels, newest_->pixels.begin());
    std::copy_n(dac.begin(), dac_bytes, newest_->dac.begin());
    newest_->text = false;
    waiting_ = true;
  }
  changed_.notify_all();
}

void TerminalPresenter::show_text(const TextScreen& screen, std::span<const std::uint8_t> dac) {
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) {
      return;
    }
    Frame& frame = *newest_;
    const std::size_t n = std::min(screen.cells.size(), frame.cells.size());
    std::copy_n(screen.cells.begin(), n, frame.cells.begin());
    std::copy_n(dac.begin(), dac_bytes, frame.dac.begin());
    frame.text_screen = screen;
    // The copied screen still points at the caller's cells, so it is turned to this frame's own
    // copy. The later swap exchanges pointers, not frames, which keeps the span valid.
    frame.text_screen.cells = std::span<const std::uint8_t>(frame.cells).first(n);
    frame.text = true;
    waiting_ = true;
  }
  changed_.notify_all();
}

void TerminalPresenter::set_title(std::string title) {
  {
    const std::lock_guard lock(mutex_);
    if (stopping_ || title == title_) {
      return;
    }
    title_ = std::move(title);
    title_waiting_ = true;
  }
  changed_.notify_all();
}

void TerminalPresenter::flush() {
  std::unique_lock lock(mutex_);
  // A stop signal ends the wait too: a terminal that does not read may hold
  // the frame up for ever.
  while (!changed_.wait_for(lock, flush_wait,
                            [this] { return (!waiting_ && !busy_) || shown_.error != 0; })) {
    if (TerminalSession::stop_requested()) {
      return;
    }
  }
}

TerminalPresenter::Shown TerminalPresenter::shown() {
  const std::lock_guard lock(mutex_);
  return shown_;
}

void TerminalPresenter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return waiting_ || title_waiting_ || stopping_; });
    if (stopping_ || shown_.error != 0) {
      return;
    }
    const bool frame = waiting_;
    if (frame) {
      // The thread now owns working_ alone and can read it unlocked, while callers fill the other
      // buffer.
      std::swap(newest_, working_);
    }
    waiting_ = false;
    std::string title;
    if (title_waiting_) {
      title = title_;
      title_waiting_ = false;
    }
    busy_ = true;
    Shown shown = shown_;
    lock.unlock();

    if (!frame) {
      write_title(title, shown);
      lock.lock();
      // A title changes no frame counts, so only its error is carried back.
      shown_.error = shown.error;
      busy_ = false;
      changed_.notify_all();
      continue;
    }
    // A change between text and pixels draws the whole screen again.
    if (TerminalSession::take_resize() || shown.frames == 0 || working_->text != showed_text_) {
      screen_.resize(TerminalSession::size());
      text_.resize(TerminalSession::size());
      if (title.empty()) {
        title = sent_title_;  // a stop and continue may have put the user's back
        // Cleared because write_title() skips a title equal to the last one sent, and this one
        // must go out again.
        sent_title_.clear();
      }
    }
    write_title(title, shown);
    showed_text_ = working_->text;
    write_out(working_->text ? text_.frame(working_->text_screen, working_->dac)
                             : screen_.frame(ScreenPixels(working_->pixels), working_->dac),
              shown);
    shown.layout = screen_.layout();

    lock.lock();
    shown_ = shown;
    busy_ = false;
    changed_.notify_all();
  }
}

void TerminalPresenter::write_title(const std::string& title, Shown& shown) {
  if (title.empty() || title == sent_title_ || shown.error != 0) {
    return;
  }
  sent_title_ = title;
  std::size_t sent = 0;
  const int error = TerminalSession::write_out(
      terminal_title(title), [this] { return abandon_.load(); }, sent);
  // EAGAIN is not recorded as a failure, so it does not end the thread.
  if (error != 0 && error != EAGAIN) {
    shown.error = error;
  }
}

void TerminalPresenter::write_out(std::string_view bytes, Shown& shown) {
  std::size_t sent = 0;
  // A terminal that does not read holds the frame up until the end: then
  // what has not gone out stays unsent.
  const int error = TerminalSession::write_out(
      bytes, [this] { return abandon_.load(); }, sent);
  if (error != 0 && error != EAGAIN) {
    shown.error = error;
  }
  const std::uint64_t now = now_ns();
  if (shown.frames == 0) {
    shown.first_ns = now;
  }
  shown.last_ns = now;
  ++shown.frames;
  shown.bytes += sent;
}

}  // namespace host

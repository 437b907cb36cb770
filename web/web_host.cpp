#include "web/web_host.h"

#include <emscripten/emscripten.h>

#include <chrono>
#include <cstring>

#include "host/changed_rect.h"
#include "host/palette_widening.h"
#include "host/text_screen.h"
#include "pc/scan_codes.h"
#include "pc/virtual/machine.h"

namespace web {

namespace {

constexpr std::uint64_t ns_per_second = 1'000'000'000;
// How long an unpaced run may keep the page waiting: about one refresh of
// the browser's display, so the picture and the page stay live.
constexpr std::uint64_t busy_ns = ns_per_second / 60;
// How often a wait for a key, or a pause, looks again.
constexpr double key_wait_ms = 10;
constexpr double pause_wait_ms = 20;
// How far (machine time) a program that waits for the display may run ahead
// of real time before it is held back.
constexpr std::uint64_t retrace_pace_ns = 2'000'000;

std::uint64_t steady_now_ns() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// How the program lets the page run (it sleeps in page_turn, unwound by
// ASYNCIFY, until the page resumes it).
enum class Turn : int {
  // A message to the page's own port: as soon as the page has had its turn.
  // (Not a zero timeout, which browsers stretch to 4 ms once timeouts nest.)
  at_once = 0,
  // The browser's next display refresh: the canvas shows the frame, and a
  // paced machine draws no more often than the display can show.
  next_refresh = 1,
  after_ms = 2,
};

}  // namespace

// clang-format off
EM_ASYNC_JS(void, page_turn, (int turn, double ms), {
  await new Promise((resume) => {
    if (turn === 1) {
      requestAnimationFrame(() => resume());
    } else if (turn === 2) {
      setTimeout(resume, ms);
    } else {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resume();
      channel.port2.postMessage(0);
    }
  });
});
// clang-format on

namespace {

void turn(Turn how, double ms = 0) {
  page_turn(static_cast<int>(how), ms);
}

}  // namespace

// The page's drawing: 320 x 200 RGBA pixels at `rgba` in the module's
// memory, of which the rectangle given has changed.
EM_JS(void, page_present, (const std::uint8_t* rgba, int left, int top, int width, int height),
      { Module["present"](rgba, left, top, width, height); });
// Text mode: the address of its 640 x 400 RGBA picture.
EM_JS(void, page_present_text, (const std::uint8_t* rgba), {
  if (Module["presentText"]) {
    Module["presentText"](rgba);
  }
});

WebHost::WebHost(const RunSettings& settings)
    : settings_(settings),
      headless_(settings.frames, settings.fps, {}, nullptr),
      time_(settings.fps),
      pacer_(settings.paced && !test_run() ? 1 : host::ClockPacer::unpaced) {}

void WebHost::set_paced(bool paced) {
  if (!test_run()) {
    pacer_.set_slowdown(paced ? 1 : host::ClockPacer::unpaced);
  }
}

void WebHost::resume_at(std::uint64_t frame) {
  polls_ = frame - 1;
  headless_.resume_at(frame);
  time_.poll_again();
  resumed_ = true;
}

void WebHost::keyboard_poll(pc::Machine& machine) {
  // The program polls once a frame, after drawing it.
  ++polls_;
  if (test_run()) {
    headless_.keyboard_poll(machine);
  } else {
    time_.frame_done(machine.clock());
  }
  if (inspector_ != nullptr) {
    if (resumed_) {
      inspector_->resume(machine, polls_);
    } else {
      inspector_->frame_drawn(machine, machine.clock().now_ns());
    }
    if (test_run() && polls_ == settings_.frames) {
      static_cast<void>(inspector_->capture(machine));
    }
  }
  resumed_ = false;
  if (paused_ && !stop_) {
    present(machine);
    while (paused_ && !step_ && !stop_) {
      turn(Turn::after_ms, pause_wait_ms);
    }
    step_ = false;
    pacer_.restart();
    last_yield_ns_ = steady_now_ns();
  }
  if (stop_) {
    machine.keyboard().receive(pc::scan::escape);  // held: sent again at every poll
  }
  keep_pace(machine);
}

void WebHost::keep_pace(pc::Machine& machine) {
  last_paced_ns_ = machine.clock().now_ns();
  const std::uint64_t now_ns = steady_now_ns();
  const std::uint64_t due_ns = pacer_.due(last_paced_ns_, now_ns);
  if (due_ns > now_ns) {
    // Paced, and the machine is ahead: what it drew is shown at the first
    // display refresh from its time on. So about 70 frames a second reach
    // a 60 Hz display in 60 turns of the page, one or two frames a turn.
    present(machine);
    while (steady_now_ns() < due_ns) {
      turn(Turn::next_refresh);
    }
    last_yield_ns_ = steady_now_ns();
  } else if (now_ns - last_yield_ns_ >= busy_ns) {
    present(machine);
    turn(Turn::at_once);
    last_yield_ns_ = steady_now_ns();
  }
}

void WebHost::retrace_poll(pc::Machine& machine) {
  if (test_run()) {
    headless_.retrace_poll(machine);
  } else {
    host::MachineTime::status_read(machine.clock());
  }
  if (machine.clock().now_ns() - last_paced_ns_ >= retrace_pace_ns) {
    keep_pace(machine);
  }
}

void WebHost::wait_for_key(pc::Machine& machine) {
  present(machine);  // what the program shows while it waits
  std::uint64_t since_ns = steady_now_ns();
  while (machine.bios_keyboard().count() == 0) {
    if (test_run()) {
      headless_.wait_for_key(machine);
      return;
    }
    if (stop_) {
      pc::answer_with_escape(machine);
      return;
    }
    turn(Turn::after_ms, key_wait_ms);
    const std::uint64_t now_ns = steady_now_ns();
    host::MachineTime::waited(machine.clock(), now_ns - since_ns);
    since_ns = now_ns;
  }
  last_yield_ns_ = steady_now_ns();
}

void WebHost::present_text(pc::Machine& machine) {
  text_pixels_.resize(host::text_picture_bytes);
  text_rgba_.resize(host::text_picture_bytes * 4);
  host::draw_text_screen(host::text_screen(machine),
                         std::span<std::uint8_t, host::text_picture_bytes>(text_pixels_));
  const auto levels = machine.dac().levels();
  for (std::size_t i = 0; i < text_pixels_.size(); ++i) {
    const std::size_t entry = text_pixels_[i];
    for (std::size_t channel = 0; channel < 3; ++channel) {
      text_rgba_[i * 4 + channel] = host::widen_level(levels[entry * 3 + channel]);
    }
    text_rgba_[i * 4 + 3] = 0xFF;
  }
  presented_ = false;  // mode 0x13's next frame goes to the canvas whole
  page_present_text(text_rgba_.data());
}

void WebHost::present(pc::Machine& machine) {
  if (host::shows_text(machine) && machine.attributes().display_enabled()) {
    present_text(machine);
    return;
  }
  // A blanked display shows black.
  const bool shown = machine.video_bios().mode() == pc::VideoMode::graphics_320x200 &&
                     machine.attributes().display_enabled();
  const auto levels = machine.dac().levels();
  std::array<std::uint8_t, 256 * 4> palette{};
  for (std::size_t entry = 0; entry < palette.size() / 4; ++entry) {
    for (std::size_t channel = 0; channel < 3; ++channel) {
      palette[entry * 4 + channel] = shown ? host::widen_level(levels[entry * 3 + channel]) : 0;
    }
    palette[entry * 4 + 3] = 0xFF;
  }
  // Only what changed since the last frame shown goes to the canvas (the
  // demonstration leaves the lower part of the screen black): less to copy
  // for the page, less for the browser to draw.
  const host::ScreenPixels pixels = machine.video_memory().first<host::screen_pixels>();
  const host::ScreenRect rect = !presented_ || palette != palette_rgba_
                                    ? host::whole_screen
                                    : host::changed_rect(shown_pixels_, pixels);
  if (rect.width == 0) {
    return;
  }
  presented_ = true;
  palette_rgba_ = palette;
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * host::screen_width;
    for (std::size_t i = row + static_cast<std::size_t>(rect.left);
         i < row + static_cast<std::size_t>(rect.left + rect.width); ++i) {
      shown_pixels_[i] = pixels[i];
      std::memcpy(&rgba_[i * 4], &palette_rgba_[std::size_t{pixels[i]} * 4], 4);
    }
  }
  page_present(rgba_.data(), rect.left, rect.top, rect.width, rect.height);
}

}  // namespace web

#include "web/web_host.h"

#include <emscripten/emscripten.h>

#include <chrono>
#include <cstring>

#include "host/palette_widening.h"
#include "pc/virtual/machine.h"

namespace web {

namespace {

constexpr std::uint8_t escape_make = 0x01;
constexpr std::uint8_t escape_break = 0x81;
constexpr std::uint64_t ns_per_second = 1'000'000'000;
constexpr std::uint64_t ns_per_ms = 1'000'000;
// How long an unpaced run may keep the page waiting: about one refresh of
// the browser's display, so the picture and the page stay live.
constexpr std::uint64_t busy_ns = ns_per_second / 60;
// How often a wait for a key looks again.
constexpr double key_wait_ms = 10;

std::uint64_t steady_now_ns() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace

// The program sleeps here (ASYNCIFY unwinds it) and the page runs. A zero
// wait is a message to the page's own port, not a zero timeout, which
// browsers stretch to 4 ms once timeouts nest.
// clang-format off
EM_ASYNC_JS(void, page_turn, (double ms), {
  await new Promise((resume) => {
    if (ms > 0) {
      setTimeout(resume, ms);
      return;
    }
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resume();
    channel.port2.postMessage(0);
  });
});
// clang-format on

// The page's drawing: 320 x 200 RGBA pixels at `rgba` in the module's memory.
EM_JS(void, page_present, (const std::uint8_t* rgba), { Module["present"](rgba); });

WebHost::WebHost(const RunSettings& settings)
    : settings_(settings),
      headless_(settings.frames, fps, {}, nullptr),
      pacer_(settings.paced && !test_run() ? ns_per_second / fps : 0) {}

void WebHost::set_paced(bool paced) {
  if (!test_run()) {
    pacer_ = host::FramePacer(paced ? ns_per_second / fps : 0);
  }
}

void WebHost::keyboard_poll(pc::Machine& machine) {
  // The program polls once a frame, after drawing it.
  ++polls_;
  if (test_run()) {
    headless_.keyboard_poll(machine);
  }
  if (stop_) {
    machine.keyboard().receive(escape_make);  // held: sent again at every poll
  }
  const std::uint64_t now_ns = steady_now_ns();
  const std::uint64_t due_ns = pacer_.frame_done(now_ns);
  if (due_ns > now_ns || now_ns - last_yield_ns_ >= busy_ns || stop_) {
    present(machine);
    yield_to_page(due_ns);
  }
}

void WebHost::retrace_poll(pc::Machine& machine) {
  if (test_run()) {
    headless_.retrace_poll(machine);
    return;
  }
  if (steady_now_ns() - last_yield_ns_ >= busy_ns) {
    present(machine);
    yield_to_page(0);
  }
}

void WebHost::wait_for_key(pc::Machine& machine) {
  present(machine);  // what the program shows while it waits
  while (machine.bios_keyboard().count() == 0) {
    if (test_run()) {
      headless_.wait_for_key(machine);
      return;
    }
    if (stop_) {
      machine.keyboard().receive(escape_make);
      machine.keyboard().receive(escape_break);
      return;
    }
    page_turn(key_wait_ms);
  }
  last_yield_ns_ = steady_now_ns();
}

void WebHost::present(pc::Machine& machine) {
  // A blanked display, or text mode (recorded, not drawn), shows black.
  const bool shown = machine.video_bios().mode() == pc::VideoMode::graphics_320x200 &&
                     machine.attributes().display_enabled();
  const auto levels = machine.dac().levels();
  for (std::size_t entry = 0; entry < palette_rgba_.size() / 4; ++entry) {
    for (std::size_t channel = 0; channel < 3; ++channel) {
      palette_rgba_[entry * 4 + channel] =
          shown ? host::widen_level(levels[entry * 3 + channel]) : 0;
    }
    palette_rgba_[entry * 4 + 3] = 0xFF;
  }
  const auto pixels = machine.video_memory();
  for (std::size_t i = 0; i < host::screen_bytes; ++i) {
    std::memcpy(&rgba_[i * 4], &palette_rgba_[std::size_t{pixels[i]} * 4], 4);
  }
  page_present(rgba_.data());
}

void WebHost::yield_to_page(std::uint64_t until_ns) {
  const std::uint64_t now_ns = steady_now_ns();
  const double ms = until_ns > now_ns
                        ? static_cast<double>(until_ns - now_ns) / static_cast<double>(ns_per_ms)
                        : 0.0;
  page_turn(ms);
  last_yield_ns_ = steady_now_ns();
}

}  // namespace web

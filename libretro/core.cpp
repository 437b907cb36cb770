// The libretro API (libretro.h, API version 1) over a ProgramRunner: one
// retro_run a frame of the program, its picture as XRGB8888 through the
// DAC widened as the PNG files widen it, the frontend's keyboard, mouse and
// RetroPad into the virtual PC, states as the run's input and, where the
// program allows it, the point to go on from (run_state.h).
#include <libretro.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/changed_rect.h"
#include "host/pc_keys.h"
#include "host/screen_image.h"
#include "host/text_screen.h"
#include "host/ticks_since_midnight.h"
#include "libretro/core_program.h"
#include "libretro/program_runner.h"
#include "libretro/retro_keys.h"
#include "libretro/run_state.h"
#include "pc/virtual/mouse_driver.h"

namespace libretro_core {

namespace {

constexpr unsigned sample_rate = 44100;
// A frame's share of silence: 44100 / 70 stereo samples exactly.
constexpr std::size_t samples_per_frame = sample_rate / frames_per_second;
constexpr unsigned message_frames = 4 * frames_per_second;

constexpr const char* ticks_option = "mode13_ticks";
constexpr const char* retropad_option = "mode13_retropad";

// The RetroPad for a player without a keyboard: each button a PC key.
struct PadKey {
  unsigned button;
  host::PcKey key;
};
constexpr std::array<PadKey, 6> pad_keys = {{
    {RETRO_DEVICE_ID_JOYPAD_START, host::PcKey::escape},
    {RETRO_DEVICE_ID_JOYPAD_UP, host::PcKey::up},
    {RETRO_DEVICE_ID_JOYPAD_DOWN, host::PcKey::down},
    {RETRO_DEVICE_ID_JOYPAD_LEFT, host::PcKey::left},
    {RETRO_DEVICE_ID_JOYPAD_RIGHT, host::PcKey::right},
    {RETRO_DEVICE_ID_JOYPAD_A, host::PcKey::enter},
}};

struct Core {
  retro_environment_t environment = nullptr;
  retro_video_refresh_t video = nullptr;
  retro_audio_sample_batch_t audio_batch = nullptr;
  retro_input_poll_t input_poll = nullptr;
  retro_input_state_t input_state = nullptr;
  retro_log_printf_t log = nullptr;

  std::optional<ProgramRunner> runner;
  std::uint32_t program_id = 0;
  bool shutdown_asked = false;
  bool retropad = true;
  int shown_width = host::screen_width;  // of the geometry the frontend has

  // Keys from the frontend's keyboard callback, which may come from a
  // thread of the frontend's own: taken at the next retro_run.
  std::mutex keys_lock;
  std::vector<InputEvent> keys;

  std::array<bool, pad_keys.size()> pad_down{};
  std::int16_t mouse_x = pc::MouseDriver::virtual_width / 2;
  std::int16_t mouse_y = pc::MouseDriver::virtual_height / 2;
  std::uint8_t mouse_buttons = 0;
  std::vector<InputEvent> events;  // this frame's

  std::array<std::int16_t, samples_per_frame * 2> silence{};
  // Where a state's point is put together, on its way out or in.
  std::unique_ptr<StatePoint> point = std::make_unique<StatePoint>();
};

Core& core() {
  static Core instance;
  return instance;
}

void add_key(std::vector<InputEvent>& events, host::PcKey key, bool down) {
  const host::KeyBytes bytes = host::key_bytes(key, down);
  for (const std::uint8_t byte : bytes.view()) {
    events.push_back({.kind = EventKind::key_byte, .value = byte});
  }
}

void keyboard_event(bool down, unsigned keycode, std::uint32_t /*character*/,
                    std::uint16_t /*modifiers*/) {
  const host::PcKey key = pc_key_from_retro_key(keycode);
  if (key == host::PcKey::none) {
    return;
  }
  Core& c = core();
  const std::lock_guard lock(c.keys_lock);
  add_key(c.keys, key, down);
}

std::optional<std::string_view> variable(const char* key) {
  retro_variable var{.key = key, .value = nullptr};
  if (core().environment == nullptr || !core().environment(RETRO_ENVIRONMENT_GET_VARIABLE, &var) ||
      var.value == nullptr) {
    return std::nullopt;
  }
  return std::string_view(var.value);
}

// The option's tick count; "now" (or anything but a number) the ticks since
// midnight.
std::uint32_t configured_ticks() {
  const std::optional<std::string_view> value = variable(ticks_option);
  if (value) {
    std::uint32_t ticks = 0;
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), ticks);
    if (error == std::errc{} && end == value->data() + value->size()) {
      return ticks;
    }
  }
  return host::ticks_since_midnight();
}

void read_options() {
  const std::optional<std::string_view> pad = variable(retropad_option);
  core().retropad = !pad || *pad != "disabled";
}

void say(const std::string& text) {
  retro_message message{.msg = text.c_str(), .frames = message_frames};
  if (core().environment != nullptr) {
    core().environment(RETRO_ENVIRONMENT_SET_MESSAGE, &message);
  }
}

// A new run, or a state's: what the machine has been given so far is what
// the run's own input made of it. The RetroPad's buttons held now go down
// again in it. `point` (may be null): the state's, to go on from.
void start_run(const RunState& state, const StatePoint* point = nullptr) {
  Core& c = core();
  c.shutdown_asked = false;
  c.pad_down = {};
  c.mouse_x = pc::MouseDriver::virtual_width / 2;
  c.mouse_y = pc::MouseDriver::virtual_height / 2;
  c.mouse_buttons = 0;
  for (const InputEvent& event : state.events) {
    if (event.kind == EventKind::mouse_move) {
      c.mouse_x = event.x;
      c.mouse_y = event.y;
    } else if (event.kind == EventKind::mouse_buttons) {
      c.mouse_buttons = event.value;
    }
  }
  if (point != nullptr) {
    c.runner->start_from(state, *point);
  } else {
    c.runner->start(state);
  }
}

void boot() {
  const std::uint32_t ticks = configured_ticks();
  start_run(RunState{.ticks = ticks, .frames = 0, .events = {}});
  say("mode13: tick count " + std::to_string(ticks) + " at boot (mode13 --ticks " +
      std::to_string(ticks) + " repeats the run)");
}

// The frame's input: the keyboard's keys, the RetroPad's as keys, the mouse.
void gather_input() {
  Core& c = core();
  c.events.clear();
  c.input_poll();
  {
    const std::lock_guard lock(c.keys_lock);
    c.events.swap(c.keys);
  }
  if (c.retropad) {
    for (std::size_t i = 0; i < pad_keys.size(); ++i) {
      const bool down = c.input_state(0, RETRO_DEVICE_JOYPAD, 0, pad_keys[i].button) != 0;
      if (down != c.pad_down[i]) {
        add_key(c.events, pad_keys[i].key, down);
        c.pad_down[i] = down;
      }
    }
  }
  // The pointer over the picture, -0x7FFF..0x7FFF each way (0 the middle), is a pixel and
  // so the driver's coordinates (two units a column); the buttons the
  // driver's bits. The driver notes where a press happened: move first.
  const auto pixel = [&](unsigned id, int pixels) {
    const int v = std::clamp(int{c.input_state(0, RETRO_DEVICE_POINTER, 0, id)}, -0x7FFF, 0x7FFF);
    return (v + 0x8000) * pixels / 0x10000;
  };
  const auto x =
      static_cast<std::int16_t>(pixel(RETRO_DEVICE_ID_POINTER_X, host::screen_width) * 2);
  const auto y = static_cast<std::int16_t>(pixel(RETRO_DEVICE_ID_POINTER_Y, host::screen_height));
  if (x != c.mouse_x || y != c.mouse_y) {
    c.events.push_back({.kind = EventKind::mouse_move, .x = x, .y = y});
    c.mouse_x = x;
    c.mouse_y = y;
  }
  const auto button = [&](unsigned id, std::uint8_t bit) {
    return c.input_state(0, RETRO_DEVICE_MOUSE, 0, id) != 0 ? bit : std::uint8_t{0};
  };
  const auto buttons = static_cast<std::uint8_t>(button(RETRO_DEVICE_ID_MOUSE_LEFT, 1) |
                                                 button(RETRO_DEVICE_ID_MOUSE_RIGHT, 2) |
                                                 button(RETRO_DEVICE_ID_MOUSE_MIDDLE, 4));
  if (buttons != c.mouse_buttons) {
    c.events.push_back({.kind = EventKind::mouse_buttons, .value = buttons});
    c.mouse_buttons = buttons;
  }
}

}  // namespace

}  // namespace libretro_core

using libretro_core::core;

extern "C" {

RETRO_API unsigned retro_api_version() {
  return RETRO_API_VERSION;
}

RETRO_API void retro_set_environment(retro_environment_t environment) {
  core().environment = environment;
  retro_log_callback log{};
  if (environment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log)) {
    core().log = log.log;
  }
  bool no_game = true;
  environment(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &no_game);
  static const std::array<retro_variable, 3> options = {{
      {libretro_core::ticks_option,
       "Tick count at boot (from the next restart); now|0|12345|65536|1000000|1573039"},
      {libretro_core::retropad_option, "RetroPad as PC keys; enabled|disabled"},
      {nullptr, nullptr},
  }};
  environment(RETRO_ENVIRONMENT_SET_VARIABLES, const_cast<retro_variable*>(options.data()));
  static const std::array<retro_input_descriptor, 7> descriptors = {{
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_START, "Escape"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_UP, "Up arrow"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_DOWN, "Down arrow"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Left arrow"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Right arrow"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A, "Enter"},
      {0, 0, 0, 0, nullptr},
  }};
  environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS,
              const_cast<retro_input_descriptor*>(descriptors.data()));
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t video) {
  core().video = video;
}
RETRO_API void retro_set_audio_sample(retro_audio_sample_t /*sample*/) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t batch) {
  core().audio_batch = batch;
}
RETRO_API void retro_set_input_poll(retro_input_poll_t poll) {
  core().input_poll = poll;
}
RETRO_API void retro_set_input_state(retro_input_state_t state) {
  core().input_state = state;
}

RETRO_API void retro_init() {
  libretro_core::Core& c = core();
  c.program_id = libretro_core::program_hash(libretro_core::core_program().name);
  const libretro_core::CoreProgram& program = libretro_core::core_program();
  c.runner.emplace(program.entry, program.keeping, program.helpers);
}

RETRO_API void retro_deinit() {
  core().runner.reset();
}

RETRO_API void retro_get_system_info(retro_system_info* info) {
  *info = {};
  info->library_name = libretro_core::core_program().name;
  info->library_version = libretro_core::core_program().version;
  info->valid_extensions = "";
  info->need_fullpath = false;
  info->block_extract = false;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
  *info = {};
  // Mode 0x13 at first; text mode's 640 x 400 when a program shows text.
  info->geometry = {.base_width = host::screen_width,
                    .base_height = host::screen_height,
                    .max_width = host::text_picture_width,
                    .max_height = host::text_picture_height,
                    .aspect_ratio = 4.0F / 3.0F};
  info->timing = {.fps = libretro_core::frames_per_second,
                  .sample_rate = libretro_core::sample_rate};
}

RETRO_API void retro_set_controller_port_device(unsigned /*port*/, unsigned /*device*/) {}

RETRO_API void retro_reset() {
  libretro_core::boot();
}

RETRO_API void retro_run() {
  libretro_core::Core& c = core();
  bool updated = false;
  if (c.environment(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &updated) && updated) {
    libretro_core::read_options();
  }
  libretro_core::gather_input();
  c.runner->run_frame(c.events);
  if (c.runner->finished() && !c.shutdown_asked) {
    // The program has ended (Escape, in the demonstration): so does the run.
    c.shutdown_asked = true;
    c.environment(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
  }
  const libretro_core::Frame& frame = c.runner->frame();
  if (frame.width != c.shown_width) {
    // Both pictures fill the 4:3 screen, as on a VGA.
    retro_game_geometry geometry{.base_width = static_cast<unsigned>(frame.width),
                                 .base_height = static_cast<unsigned>(frame.height),
                                 .max_width = host::text_picture_width,
                                 .max_height = host::text_picture_height,
                                 .aspect_ratio = 4.0F / 3.0F};
    c.environment(RETRO_ENVIRONMENT_SET_GEOMETRY, &geometry);
    c.shown_width = frame.width;
  }
  c.video(frame.pixels.data(), static_cast<unsigned>(frame.width),
          static_cast<unsigned>(frame.height),
          static_cast<std::size_t>(frame.width) * sizeof(std::uint32_t));
  if (c.audio_batch != nullptr) {
    c.audio_batch(c.silence.data(), libretro_core::samples_per_frame);
  }
}

RETRO_API std::size_t retro_serialize_size() {
  return libretro_core::state_bytes;
}

RETRO_API bool retro_serialize(void* data, std::size_t size) {
  libretro_core::Core& c = core();
  if (!c.runner || data == nullptr) {
    return false;
  }
  const bool kept = c.runner->keep_point(*c.point);
  return libretro_core::write_state(c.runner->state(), c.program_id,
                                    {static_cast<std::uint8_t*>(data), size},
                                    kept ? c.point.get() : nullptr);
}

RETRO_API bool retro_unserialize(const void* data, std::size_t size) {
  libretro_core::Core& c = core();
  if (!c.runner || data == nullptr) {
    return false;
  }
  bool from_point = false;
  const std::optional<libretro_core::RunState> state = libretro_core::read_state(
      {static_cast<const std::uint8_t*>(data), size}, c.program_id, c.point.get(), &from_point);
  if (!state) {
    return false;
  }
  libretro_core::start_run(*state, from_point ? c.point.get() : nullptr);
  if (c.log != nullptr) {
    // Rewinding loads a state a frame: only for those who ask for detail.
    c.log(RETRO_LOG_DEBUG, "mode13: state loaded at frame %llu (%s)\n",
          static_cast<unsigned long long>(state->frames),
          from_point ? "gone on from its point" : "its input replayed from boot");
  }
  return true;
}

RETRO_API void retro_cheat_reset() {}
RETRO_API void retro_cheat_set(unsigned /*index*/, bool /*enabled*/, const char* /*code*/) {}

RETRO_API bool retro_load_game(const retro_game_info* /*game*/) {
  libretro_core::Core& c = core();
  retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
  if (!c.environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
    return false;
  }
  retro_keyboard_callback keyboard{.callback = libretro_core::keyboard_event};
  c.environment(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &keyboard);
  c.shown_width = host::screen_width;  // the geometry of retro_get_system_av_info
  libretro_core::read_options();
  libretro_core::boot();
  return true;
}

RETRO_API bool retro_load_game_special(unsigned /*type*/, const retro_game_info* /*info*/,
                                       std::size_t /*count*/) {
  return false;
}

RETRO_API void retro_unload_game() {
  core().runner->stop();
}

RETRO_API unsigned retro_get_region() {
  return RETRO_REGION_NTSC;
}

RETRO_API void* retro_get_memory_data(unsigned /*id*/) {
  return nullptr;
}
RETRO_API std::size_t retro_get_memory_size(unsigned /*id*/) {
  return 0;
}

}  // extern "C"

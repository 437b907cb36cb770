/*
 * Plays the frontend's side of libretro against a core opened as a shared library. The constructor
 * looks up the entry points, hands over the static callbacks and starts the core without content;
 * run() then calls into the core, which calls back with pictures, sound and questions. The
 * callbacks get no object passed to them, so they find theirs through `current`, which is set
 * before the first call into the core and cleared after the destructor's last one.
 */
#include "tests/libretro/retro_frontend.h"

#include <dlfcn.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace libretro_test {

namespace {

// environment() and video() use this without a null test, so the core may call them only while a
// frontend holds it.
Frontend* current = nullptr;

}  // namespace

// Keeps the first missing name only, so that the constructor can look up everything and test
// error_ once before it calls any of it.
template <typename F>
F Frontend::symbol(const char* name) {
  void* address = dlsym(library_, name);
  if (address == nullptr && error_.empty()) {
    error_ = std::string("the core has no ") + name;
  }
  return reinterpret_cast<F>(address);  // NOLINT: how a symbol becomes a function
}

Frontend::Frontend(const std::string& core_path, Options options) : options_(std::move(options)) {
  // A refused second frontend keeps library_ null, so its destructor returns early and leaves the
  // first one's `current` alone.
  if (current != nullptr) {
    error_ = "one frontend at a time";
    return;
  }
  library_ = dlopen(core_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr) {
    error_ = dlerror();
    return;
  }
  current = this;
  const auto api_version = symbol<unsigned (*)()>("retro_api_version");
  const auto set_environment = symbol<void (*)(retro_environment_t)>("retro_set_environment");
  const auto set_video = symbol<void (*)(retro_video_refresh_t)>("retro_set_video_refresh");
  const auto set_audio = symbol<void (*)(retro_audio_sample_t)>("retro_set_audio_sample");
  const auto set_batch =
      symbol<void (*)(retro_audio_sample_batch_t)>("retro_set_audio_sample_batch");
  const auto set_poll = symbol<void (*)(retro_input_poll_t)>("retro_set_input_poll");
  const auto set_state = symbol<void (*)(retro_input_state_t)>("retro_set_input_state");
  const auto init = symbol<void (*)()>("retro_init");
  const auto system_info = symbol<void (*)(retro_system_info*)>("retro_get_system_info");
  const auto av_info = symbol<void (*)(retro_system_av_info*)>("retro_get_system_av_info");
  const auto load_game = symbol<bool (*)(const retro_game_info*)>("retro_load_game");
  run_ = symbol<void (*)()>("retro_run");
  reset_ = symbol<void (*)()>("retro_reset");
  serialize_size_ = symbol<std::size_t (*)()>("retro_serialize_size");
  serialize_ = symbol<bool (*)(void*, std::size_t)>("retro_serialize");
  unserialize_ = symbol<bool (*)(const void*, std::size_t)>("retro_unserialize");
  unload_game_ = symbol<void (*)()>("retro_unload_game");
  deinit_ = symbol<void (*)()>("retro_deinit");
  // loaded_ is still false here, so run() and reset() do nothing and the destructor calls no entry
  // point.
  if (!error_.empty()) {
    return;
  }
  // In the order RetroArch calls them.
  api_version_ = api_version();
  // A core may ask its first questions from inside this call, so `current` has to be set by now.
  set_environment(&Frontend::environment);
  set_video(&Frontend::video);
  set_audio(&Frontend::audio_sample);
  set_batch(&Frontend::audio_batch);
  set_poll(&Frontend::input_poll);
  set_state(&Frontend::input_state);
  init();
  system_info(&system_info_);
  if (!load_game(nullptr)) {
    error_ = "retro_load_game refused to start without content";
    // The destructor calls deinit_ only after a successful load, so the retro_init above is
    // matched here, once.
    deinit_();
    return;
  }
  loaded_ = true;
  // libretro gives these values only once content is loaded; a later SET_GEOMETRY replaces
  // geometry_ but leaves av_info_ as it was.
  av_info(&av_info_);
  geometry_ = av_info_.geometry;
}

Frontend::~Frontend() {
  if (library_ == nullptr) {
    return;
  }
  if (current == this) {
    if (loaded_) {
      // Unload comes before deinit, and both before dlclose, after which the function pointers may
      // lead nowhere.
      unload_game_();
    }
    if (deinit_ != nullptr && loaded_) {
      deinit_();
    }
    current = nullptr;
  }
  dlclose(library_);
}

void Frontend::run(unsigned frames) {
  if (!loaded_) {
    return;
  }
  for (unsigned i = 0; i < frames; ++i) {
    run_();
  }
}

void Frontend::reset() {
  if (loaded_) {
    reset_();
  }
}

// Needs a frontend that is ok(), as do save() and load(): the pointers are null until the
// constructor has looked them up.
std::size_t Frontend::state_size() const {
  return serialize_size_();
}

// Asks for the size anew each time; an empty result means that the core refused.
std::vector<std::uint8_t> Frontend::save() {
  std::vector<std::uint8_t> state(serialize_size_());
  if (!serialize_(state.data(), state.size())) {
    state.clear();
  }
  return state;
}

bool Frontend::load(const std::vector<std::uint8_t>& state) {
  return unserialize_(state.data(), state.size());
}

// Reaches the core at once, not at the next run(), and is dropped if the core registered no
// callback.
void Frontend::key(unsigned retro_key, bool down) const {
  if (keyboard_.callback != nullptr) {
    keyboard_.callback(down, retro_key, 0, 0);
  }
}

bool Frontend::environment(unsigned cmd, void* data) {
  Frontend& f = *current;
  switch (cmd) {
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
      f.no_game_ = *static_cast<const bool*>(data);
      return true;
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
      f.pixel_format_ = *static_cast<const retro_pixel_format*>(data);
      return true;
    case RETRO_ENVIRONMENT_SET_VARIABLES:
      // The array has no count; an entry with a null key ends it.
      for (const auto* v = static_cast<const retro_variable*>(data); v->key != nullptr; ++v) {
        f.declared_[v->key] = v->value;
      }
      return true;
    case RETRO_ENVIRONMENT_GET_VARIABLE: {
      auto* v = static_cast<retro_variable*>(data);
      const auto found = f.options_.find(v->key);
      if (found == f.options_.end()) {
        return false;
      }
      // The core gets a pointer into options_, which nothing changes after construction, so it
      // holds as long as the frontend does.
      v->value = found->second.c_str();
      return true;
    }
    case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE: *static_cast<bool*>(data) = false; return true;
    case RETRO_ENVIRONMENT_SET_MESSAGE:
      f.messages_.emplace_back(static_cast<const retro_message*>(data)->msg);
      return true;
    case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
      f.keyboard_ = *static_cast<const retro_keyboard_callback*>(data);
      return true;
    case RETRO_ENVIRONMENT_SHUTDOWN: f.shutdown_ = true; return true;
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
      static_cast<retro_log_callback*>(data)->log = &Frontend::log_line;
      return true;
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS: return true;
    case RETRO_ENVIRONMENT_SET_GEOMETRY:
      f.geometry_ = *static_cast<const retro_game_geometry*>(data);
      return true;
    default: return false;
  }
}

// libretro's log callback is printf's shape.
// NOLINTNEXTLINE(cert-dcl50-cpp)
void Frontend::log_line(retro_log_level /*level*/, const char* format, ...) {
  // A longer line is cut to 511 characters and the closing zero.
  std::array<char, 512> line{};
  va_list arguments;
  va_start(arguments, format);
  // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): va_start above
  static_cast<void>(std::vsnprintf(line.data(), line.size(), format, arguments));
  va_end(arguments);
  if (current != nullptr) {
    current->log_.emplace_back(line.data());
  }
}

void Frontend::video(const void* data, unsigned width, unsigned height, std::size_t pitch) {
  Frontend& f = *current;
  // Counted before the null test, so a repeated picture counts as shown while frame_ keeps its
  // pixels.
  ++f.frames_shown_;
  if (data == nullptr) {
    return;  // the last picture again
  }
  f.frame_width_ = width;
  f.frame_height_ = height;
  f.frame_.assign(static_cast<std::size_t>(width) * height, 0);
  for (unsigned y = 0; y < height; ++y) {
    // Row by row, because pitch is in bytes and may exceed the pixels' own: at 320 wide 1280 bytes
    // are copied, and the next row starts pitch bytes on.
    std::memcpy(&f.frame_[static_cast<std::size_t>(y) * width],
                static_cast<const std::uint8_t*>(data) + y * pitch, width * sizeof(std::uint32_t));
  }
}

std::size_t Frontend::audio_batch(const std::int16_t* /*data*/, std::size_t frames) {
  current->audio_frames_ += frames;
  // Reports the whole batch as taken, so the core has nothing left to send again.
  return frames;
}

void Frontend::audio_sample(std::int16_t /*left*/, std::int16_t /*right*/) {
  // One left and right pair is one frame, the unit audio_batch() counts in too.
  ++current->audio_frames_;
}

// Nothing to fetch: the test's setters write straight into the maps and fields that input_state()
// reads.
void Frontend::input_poll() {}

std::int16_t Frontend::input_state(unsigned port, unsigned device, unsigned /*index*/,
                                   unsigned id) {
  const Frontend& f = *current;
  if (port != 0) {
    return 0;
  }
  // A button the test never set counts as released, and looking it up adds no entry.
  const auto held = [](const std::map<unsigned, bool>& buttons, unsigned button) {
    const auto found = buttons.find(button);
    return found != buttons.end() && found->second;
  };
  switch (device) {
    case RETRO_DEVICE_JOYPAD: return held(f.pad_, id) ? 1 : 0;
    case RETRO_DEVICE_MOUSE: return held(f.mouse_, id) ? 1 : 0;
    case RETRO_DEVICE_POINTER:
      if (id == RETRO_DEVICE_ID_POINTER_X) {
        // Passed on unscaled, so the test gives libretro's own units, -0x7FFF to 0x7FFF across the
        // picture.
        return static_cast<std::int16_t>(f.pointer_x_);
      }
      if (id == RETRO_DEVICE_ID_POINTER_Y) {
        return static_cast<std::int16_t>(f.pointer_y_);
      }
      return 0;
    default: return 0;
  }
}

}  // namespace libretro_test

// A small libretro frontend for the tests: it loads a core with dlopen, sets
// its callbacks, answers its environment calls from a table of core options,
// and runs it frame by frame, keeping the last picture, what the core said
// (messages, shutdown) and what it asked for (pixel format, keyboard). The
// input is the test's: keys through the core's keyboard callback, the
// RetroPad's buttons, the pointer and the mouse buttons, as the test sets
// them. One frontend at a time, as the callbacks are plain functions.
#pragma once

#include <libretro.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace libretro_test {

class Frontend {
 public:
  using Options = std::map<std::string, std::string>;

  // Loads the core and its content (none); error() says why not.
  Frontend(const std::string& core_path, Options options);
  Frontend(const Frontend&) = delete;
  Frontend& operator=(const Frontend&) = delete;
  ~Frontend();

  [[nodiscard]] bool ok() const { return error_.empty(); }
  [[nodiscard]] const std::string& error() const { return error_; }

  // retro_run `frames` times.
  void run(unsigned frames = 1);
  void reset();
  [[nodiscard]] std::vector<std::uint8_t> save();
  [[nodiscard]] bool load(const std::vector<std::uint8_t>& state);
  [[nodiscard]] std::size_t state_size() const;

  // The last picture: frame_width() x frame_height() pixels, 0x00RRGGBB,
  // rows packed.
  [[nodiscard]] const std::vector<std::uint32_t>& frame() const { return frame_; }
  [[nodiscard]] unsigned frame_width() const { return frame_width_; }
  [[nodiscard]] unsigned frame_height() const { return frame_height_; }
  // The geometry the core gave last, at the start or since.
  [[nodiscard]] const retro_game_geometry& geometry() const { return geometry_; }
  [[nodiscard]] unsigned frames_shown() const { return frames_shown_; }
  [[nodiscard]] std::size_t audio_frames() const { return audio_frames_; }

  // Input, from the next frame on.
  void key(unsigned retro_key, bool down) const;
  void pad(unsigned button, bool down) { pad_[button] = down; }
  void pointer(int x, int y) {
    pointer_x_ = x;
    pointer_y_ = y;
  }
  void mouse_button(unsigned id, bool down) { mouse_[id] = down; }

  // What the core has told the frontend.
  [[nodiscard]] const retro_system_info& system_info() const { return system_info_; }
  [[nodiscard]] const retro_system_av_info& av_info() const { return av_info_; }
  [[nodiscard]] unsigned api_version() const { return api_version_; }
  [[nodiscard]] std::optional<retro_pixel_format> pixel_format() const { return pixel_format_; }
  [[nodiscard]] bool supports_no_game() const { return no_game_; }
  [[nodiscard]] bool shutdown_asked() const { return shutdown_; }
  [[nodiscard]] const std::vector<std::string>& messages() const { return messages_; }
  // The lines of its log, every level.
  [[nodiscard]] const std::vector<std::string>& log() const { return log_; }
  // Each option the core declared, with its description and values.
  [[nodiscard]] const Options& declared_options() const { return declared_; }
  [[nodiscard]] bool has_keyboard() const { return keyboard_.callback != nullptr; }

 private:
  static bool environment(unsigned cmd, void* data);
  static void log_line(retro_log_level level, const char* format, ...);
  static void video(const void* data, unsigned width, unsigned height, std::size_t pitch);
  static std::size_t audio_batch(const std::int16_t* data, std::size_t frames);
  static void audio_sample(std::int16_t left, std::int16_t right);
  static void input_poll();
  static std::int16_t input_state(unsigned port, unsigned device, unsigned index, unsigned id);

  template <typename F>
  F symbol(const char* name);

  void* library_ = nullptr;
  std::string error_;
  bool loaded_ = false;
  Options options_;
  Options declared_;
  retro_system_info system_info_{};
  retro_system_av_info av_info_{};
  unsigned api_version_ = 0;
  std::optional<retro_pixel_format> pixel_format_;
  bool no_game_ = false;
  bool shutdown_ = false;
  std::vector<std::string> messages_;
  std::vector<std::string> log_;
  retro_keyboard_callback keyboard_{};
  std::vector<std::uint32_t> frame_;
  unsigned frame_width_ = 0;
  unsigned frame_height_ = 0;
  retro_game_geometry geometry_{};
  unsigned frames_shown_ = 0;
  std::size_t audio_frames_ = 0;
  std::map<unsigned, bool> pad_;
  std::map<unsigned, bool> mouse_;
  int pointer_x_ = 0;
  int pointer_y_ = 0;

  void (*run_)() = nullptr;
  void (*reset_)() = nullptr;
  std::size_t (*serialize_size_)() = nullptr;
  bool (*serialize_)(void*, std::size_t) = nullptr;
  bool (*unserialize_)(const void*, std::size_t) = nullptr;
  void (*unload_game_)() = nullptr;
  void (*deinit_)() = nullptr;
};

}  // namespace libretro_test

// The window's picture: SDL's video subsystem, one resizable window, its
// renderer and a streaming texture of mode 0x13's 320 x 200 pixels.
//
// A frame goes through the DAC into the texture (ARGB8888, row by row at the
// texture's own pitch) and is shown integer-scaled and letterboxed in the
// logical size (320 x 200, or 320 x 240 for the 4:3 aspect). The renderer
// waits for the display's vertical blank where the display has one.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "host/desktop/window_geometry.h"

namespace host {

struct ScreenSettings {
  int scale = 0;  // 0: the largest that fits the display
  bool aspect = false;
  bool fullscreen = false;
};

class SdlScreen {
 public:
  SdlScreen() = default;
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;
  ~SdlScreen();

  // Starts SDL's video and opens the window; false, and one line in
  // `error`, when there is no display or SDL fails.
  bool open(const ScreenSettings& settings, std::string& error);

  // Widens `dac` (768 levels) into ARGB, draws `pixels` (64000 colour
  // numbers) through it and presents.
  void show(std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> dac);
  // Presents black: the adapter shows nothing (text mode is not rendered,
  // or the attribute controller blanks the display).
  void show_blank();
  // Presents the last frame again (after the window was exposed or resized).
  void redraw();
  void toggle_fullscreen();

  [[nodiscard]] Size logical() const { return logical_; }
  // The display's refresh period; 60 Hz when it does not say.
  [[nodiscard]] std::uint64_t refresh_ns();
  [[nodiscard]] std::uint32_t window_id() const { return window_id_; }

 private:
  // SDL itself, from SDL_Init to SDL_Quit.
  class Session {
   public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();
    bool start(std::string& error);

   private:
    bool started_ = false;
  };
  struct DestroyWindow {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  };
  struct DestroyRenderer {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  };
  struct DestroyTexture {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
  };

  bool create_renderer(std::string& error);
  [[nodiscard]] int initial_scale(const ScreenSettings& settings) const;
  bool upload(std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> dac);

  // Declared first so that it goes last, after everything made with it.
  Session session_;
  std::unique_ptr<SDL_Window, DestroyWindow> window_;
  std::unique_ptr<SDL_Renderer, DestroyRenderer> renderer_;
  std::unique_ptr<SDL_Texture, DestroyTexture> texture_;
  std::uint32_t window_id_ = 0;
  Size logical_ = picture_size;
  bool fullscreen_ = false;
  bool blank_ = true;
  std::array<std::uint32_t, 256> argb_{};
  std::array<std::uint32_t, 320> row_{};
  bool reported_lock_ = false;
  bool reported_draw_ = false;
  bool reported_fullscreen_ = false;
  bool reported_refresh_ = false;
};

}  // namespace host

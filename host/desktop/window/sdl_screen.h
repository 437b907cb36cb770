// The window's picture: SDL's video subsystem and one resizable window whose
// pixels the front end draws itself.
//
// A frame goes through the DAC and is scaled into the window's own surface
// by a whole number, nearest neighbour, letterboxed (window_picture.h), then
// handed to the display. Under X that is a shared-memory image: no GL, no
// texture, and the work is the scaling loop alone, which is what a software
// GL renderer would have done far more slowly. The front end's notices and
// the scanlines go into the window's pixels only, never into video memory.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/desktop/command_line/command_line.h"
#include "host/desktop/window/window_geometry.h"
#include "host/desktop/window/window_panel.h"
#include "host/desktop/window/window_picture.h"
#include "pc/ports.h"
#include "pc/video_modes.h"

namespace host {

struct ScreenSettings {
  std::string name = "mode13";  // the program's: the title, and its messages
  int scale = 0;                // 0: the largest that fits the display
  bool any_scale = false;       // the picture fills the window at any size, not whole scales only
  bool aspect = false;
  bool fullscreen = false;
  bool scanlines = false;
};

class SdlScreen {
 public:
  SdlScreen() = default;
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;
  ~SdlScreen();

  // Starts SDL's video and opens the window; false, and one line in
  // `error`, when there is no display or SDL fails.
  [[nodiscard]] bool open(const ScreenSettings& settings, std::string& error);

  // Keeps `pixels` (64000 colour numbers) and `dac` (768 levels), draws them
  // and presents; while the window is minimised or hidden, only keeps them.
  void show(std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> dac);
  // Keeps and shows a text screen's 640 x 400 colour numbers
  // (host/text_screen.h) with `dac`.
  void show_text(std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> dac);
  // Presents black: the adapter shows nothing (text mode is not rendered,
  // or the attribute controller blanks the display).
  void show_blank();
  // Draws and presents what was kept (after the window was exposed or
  // resized, or its look changed).
  void redraw();

  void toggle_fullscreen();
  void toggle_aspect();
  // The window at the largest whole scale that fits the display (with
  // --any-scale the largest size), centred on it (out of fullscreen); the
  // picture's place in it.
  PictureLayout refit();
  [[nodiscard]] bool any_scale() const { return mode_ == ScaleMode::any; }
  // The picture's whole scale (0 in fullscreen, which has no scale of its
  // own to keep), 4:3 and scanlines.
  [[nodiscard]] WindowLook look() const;
  void toggle_scanlines();
  [[nodiscard]] bool fullscreen() const { return fullscreen_; }
  [[nodiscard]] bool aspect() const { return aspect_; }
  [[nodiscard]] bool scanlines() const { return scanlines_; }
  // Scanlines asked for, but the picture is too small to show them.
  [[nodiscard]] bool scanlines_hidden() const;

  // A short line over the picture until `until_ns` on the steady clock.
  void set_notice(std::string text, std::uint64_t until_ns);
  // A sign that stays in the picture's top right corner until it changes
  // ("REC", "PAUSED"; empty: none), drawn as the notices are.
  void set_indicator(std::string text) { indicator_ = std::move(text); }
  // True, once, when the notice's time is up: the picture needs drawing
  // again without it.
  bool notice_lapsed(std::uint64_t now_ns);
  void set_title(const std::string& title);

  // The pointer: shown when it moves, hidden over the picture in fullscreen
  // and after a while without movement in a window.
  void pointer_moved(std::uint64_t now_ns);
  void update_pointer(std::uint64_t now_ns);

  // The inspector's panel beside the picture (window_panel.h): shown with
  // `view` (its pixels kept by the caller until the next call), the window
  // made wider to hold it unless fullscreen; hidden, the window as it was.
  void show_panel(const PanelPicture& view);
  void hide_panel();
  [[nodiscard]] bool panel_shown() const { return panel_; }
  [[nodiscard]] PanelLayout panel() const;
  [[nodiscard]] const PanelPicture& panel_view() const { return panel_view_; }

  // Minimised or hidden: nothing to draw into.
  [[nodiscard]] bool visible() const;
  [[nodiscard]] Size logical() const { return logical_; }
  // Where the picture is in the window now.
  [[nodiscard]] PictureLayout layout() const;
  // The display's refresh period; 60 Hz when it does not say.
  [[nodiscard]] std::uint64_t refresh_ns();
  [[nodiscard]] std::uint32_t window_id() const { return window_id_; }
  // True for the window system's word that another program destroyed the
  // window (SDL has no event of its own for it).
  [[nodiscard]] bool destroyed_from_outside(const SDL_Event& event);

 private:
  // SDL itself, from SDL_Init to SDL_Quit.
  class Session {
   public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();
    [[nodiscard]] bool start(const std::string& program, std::string& error);

   private:
    bool started_ = false;
  };
  struct DestroyWindow {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  };
  struct FreeSurface {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
  };

  [[nodiscard]] Size initial_size(const ScreenSettings& settings) const;
  // The largest whole scale that fits the display, and the display's usable
  // part (empty when it cannot be read).
  [[nodiscard]] int fitting_scale(SDL_Rect& usable) const;
  // The largest window that fits the display in the scale mode.
  [[nodiscard]] Size fitting_window() const;
  void set_fullscreen(bool on);
  void compose(SDL_Surface& surface);
  void map_colours(const SDL_PixelFormat& format);
  [[nodiscard]] SDL_Surface* drawing_surface(SDL_Surface& window_surface);

  // Declared first so that it goes last, after everything made with it.
  Session session_;
  std::unique_ptr<SDL_Window, DestroyWindow> window_;
  // For a window surface that is not 32 bits a pixel: drawn here, then
  // converted into it.
  std::unique_ptr<SDL_Surface, FreeSurface> staging_;
  std::uint32_t window_id_ = 0;
  Size logical_ = picture_size;
  ScaleMode mode_ = ScaleMode::whole;
  bool aspect_ = false;
  bool scanlines_ = false;
  bool fullscreen_ = false;
  // Whether a window manager takes care of fullscreen; without one the
  // window covers the display itself.
  bool managed_ = true;
  SDL_Rect windowed_{};  // where the window was before it went fullscreen
  bool blank_ = true;
  std::array<std::uint8_t, pc::graphics_bytes> pixels_{};
  // Text mode's picture, made when text is first shown.
  std::vector<std::uint8_t> text_pixels_;
  bool text_ = false;
  std::array<std::uint8_t, pc::dac_bytes> dac_{};
  bool dac_mapped_ = false;
  std::uint32_t mapped_format_ = 0;
  ColourTable colours_{};
  std::string notice_;
  std::string indicator_;
  std::uint64_t notice_until_ns_ = 0;
  std::string title_;
  std::string name_ = "mode13";
  bool destroyed_ = false;  // by another program: SDL's own destroy then fails
  std::uint64_t pointer_moved_ns_ = 0;
  bool pointer_shown_ = true;
  bool panel_ = false;
  PanelPicture panel_view_{};
  int panel_added_width_ = 0;  // what showing the panel added to the window
  bool reported_draw_ = false;
  bool reported_fullscreen_ = false;
  bool reported_refresh_ = false;
};

}  // namespace host

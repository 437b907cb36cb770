/*
 * Opens a window through SDL and shows palette-indexed frames in it. Opening goes from the SDL
 * session to the window, the renderer and the texture, and stops at the first failure with a
 * message. After that each frame is converted into the texture, and a redraw clears the window,
 * copies the texture unless the screen is blank, and presents. Drawing needs an open that
 * succeeded; its failures go to stderr once a kind and do not end the run.
 */
#include "host/desktop/sdl_screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/palette_widening.h"

namespace host {

namespace {

constexpr const char* no_display =
    "there is no display to open a window on; mode13 --headless renders to files instead";
constexpr std::uint64_t ns_per_second = 1'000'000'000;
constexpr int fallback_refresh_hz = 60;
// Fullscreen at the desktop's own resolution: no mode switch.
constexpr Uint32 fullscreen_flag = SDL_WINDOW_FULLSCREEN_DESKTOP;

std::string sdl_failure(const char* what) {
  return std::string(what) + ": " + SDL_GetError();
}

// A variable that exists but is empty counts as not set.
bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// SDL falls back to an invisible offscreen driver when it finds no display,
// so the environment is asked first: an X or Wayland display, or a driver
// the user chose by name.
bool display_expected() {
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

// Asked after SDL_Init, when the driver is known: the environment may name a display, or one of
// these drivers, and still leave nothing to see.
bool driver_shows_pixels() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) {
    return false;
  }
  const std::string_view name(driver);
  return name != "offscreen" && name != "dummy";
}

// Once: a failure that repeats every frame would bury the terminal.
void report(const char* what, bool& reported) {
  // The caller's flag decides what counts as the same failure: the two texture failures in upload
  // share one, so only the first of them is printed.
  if (!reported) {
    reported = true;
    std::fprintf(stderr, "mode13: %s\n", sdl_failure(what).c_str());
  }
}

}  // namespace

// SDL_Quit runs only when SDL_Init succeeded, so a screen that never opened leaves SDL alone.
SdlScreen::Session::~Session() {
  if (started_) {
    SDL_Quit();
  }
}

bool SdlScreen::Session::start(std::string& error) {
  if (!display_expected()) {
    error = no_display;
    return false;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string(no_display) + " (" + SDL_GetError() + ")";
    return false;
  }
  // Set before the driver is checked: when that check refuses, SDL is already running and the
  // destructor still has to quit it.
  started_ = true;
  if (!driver_shows_pixels()) {
    error = no_display;
    return false;
  }
  return true;
}

SdlScreen::~SdlScreen() = default;

// Reads logical_, so open sets that first. A scale given in the settings is used as it is, without
// a look at the display.
int SdlScreen::initial_scale(const ScreenSettings& settings) const {
  if (settings.scale > 0) {
    return settings.scale;
  }
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    std::fprintf(stderr, "mode13: %s; scale 2\n",
                 sdl_failure("cannot read the size of the display").c_str());
    return default_scale({0, 0}, logical_);
  }
  return default_scale({usable.w, usable.h}, logical_);
}

bool SdlScreen::open(const ScreenSettings& settings, std::string& error) {
  if (!session_.start(error)) {
    return false;
  }
  logical_ = logical_size(settings.aspect);
  fullscreen_ = settings.fullscreen;
  const int scale = initial_scale(settings);
  const Uint32 flags = SDL_WINDOW_RESIZABLE | (fullscreen_ ? fullscreen_flag : 0U);
  window_.reset(SDL_CreateWindow("mode13", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 logical_.width * scale, logical_.height * scale, flags));
  if (!window_) {
    error = sdl_failure("cannot open the window");
    return false;
  }
  // SDL's window ids start at 1; 0 is its failure value.
  window_id_ = SDL_GetWindowID(window_.get());
  if (window_id_ == 0) {
    error = sdl_failure("cannot identify the window");
    return false;
  }
  if (!create_renderer(error)) {
    return false;
  }
  SDL_StopTextInput();  // keys only: no input method between the keyboard and the PC
  redraw();             // black, until the first frame
  return true;
}

bool SdlScreen::create_renderer(std::string& error) {
  renderer_.reset(
      SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  if (!renderer_) {
    // No accelerated renderer with vsync here: any renderer will do.
    std::fprintf(stderr, "mode13: %s; trying another\n",
                 sdl_failure("no accelerated renderer").c_str());
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
  }
  if (!renderer_) {
    error = sdl_failure("cannot create a renderer");
    return false;
  }
  // The picture grows by whole factors only, and the rest is black bars. With a logical size of
  // 320 x 200, a 1000 x 700 window allows 3.125 across and 3.5 down, so it is drawn 3 times as
  // large, 960 x 600, with bars of 20 pixels at the sides and 50 above and below.
  if (SDL_RenderSetLogicalSize(renderer_.get(), logical_.width, logical_.height) != 0 ||
      SDL_RenderSetIntegerScale(renderer_.get(), SDL_TRUE) != 0) {
    error = sdl_failure("cannot set the picture's size");
    return false;
  }
  // Sized by the picture, not by logical_: for a taller logical size the copy in redraw stretches
  // it.
  texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                   SDL_TEXTUREACCESS_STREAMING, picture_size.width,
                                   picture_size.height));
  if (!texture_) {
    error = sdl_failure("cannot create the picture's texture");
    return false;
  }
  if (SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest) != 0) {
    error = sdl_failure("cannot make the picture's pixels sharp");
    return false;
  }
  return true;
}

bool SdlScreen::upload(std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> dac) {
  for (std::size_t i = 0; i < argb_.size(); ++i) {
    // Opaque alpha on top, then red, green and blue: widened levels 255, 128 and 0 give
    // 0xFFFF8000. The table is rebuilt for every frame, so a palette change shows with the next
    // one.
    argb_[i] = 0xFF000000U | std::uint32_t{widen_level(dac[3 * i])} << 16 |
               std::uint32_t{widen_level(dac[3 * i + 1])} << 8 | widen_level(dac[3 * i + 2]);
  }
  void* data = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_.get(), nullptr, &data, &pitch) != 0) {
    report("cannot lock the picture's texture", reported_lock_);
    return false;
  }
  // The pitch may be larger than the 1280 bytes of 320 four-byte pixels. With a pitch of 1536, row
  // 2 starts at byte 3072, not 2560.
  const auto row_bytes = static_cast<std::size_t>(pitch);
  if (row_bytes < sizeof row_) {
    SDL_UnlockTexture(texture_.get());
    // Set after the unlock, so that no SDL call comes between this text and the report that reads
    // it back.
    SDL_SetError("its rows are %d bytes, fewer than a row of the picture", pitch);
    report("cannot draw into the picture's texture", reported_lock_);
    return false;
  }
  const std::span<std::uint8_t> locked(static_cast<std::uint8_t*>(data),
                                       row_bytes * static_cast<std::size_t>(picture_size.height));
  const auto width = static_cast<std::size_t>(picture_size.width);
  // The locked memory need not hold the last frame: every row is written.
  for (std::size_t y = 0; y < static_cast<std::size_t>(picture_size.height); ++y) {
    const auto source = pixels.subspan(y * width, width);
    for (std::size_t x = 0; x < width; ++x) {
      row_[x] = argb_[source[x]];
    }
    std::memcpy(locked.subspan(y * row_bytes, sizeof row_).data(), row_.data(), sizeof row_);
  }
  SDL_UnlockTexture(texture_.get());
  return true;
}

void SdlScreen::show(std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> dac) {
  // When the upload fails nothing is presented and blank_ keeps its value, so the window stays as
  // it was.
  if (upload(pixels, dac)) {
    blank_ = false;
    redraw();
  }
}

void SdlScreen::show_blank() {
  // Kept as state, so that a redraw after an expose or a resize stays black until the next frame
  // is uploaded.
  blank_ = true;
  redraw();
}

void SdlScreen::redraw() {
  // The clear covers the bars as well as the picture. The chain stops at the first call that
  // fails, and then nothing is presented.
  if (SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, SDL_ALPHA_OPAQUE) != 0 ||
      SDL_RenderClear(renderer_.get()) != 0 ||
      (!blank_ && SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr) != 0)) {
    report("cannot draw the picture", reported_draw_);
    return;
  }
  SDL_RenderPresent(renderer_.get());
}

void SdlScreen::toggle_fullscreen() {
  const bool want = !fullscreen_;
  if (SDL_SetWindowFullscreen(window_.get(), want ? fullscreen_flag : 0U) != 0) {
    report("cannot switch fullscreen", reported_fullscreen_);
    return;
  }
  // Changed only once SDL has agreed, so after a failure the next toggle asks for the same mode
  // again.
  fullscreen_ = want;
}

// Asks about the display the window is on now, so the answer can change when the window is moved.
// The fallback is 1,000,000,000 / 60 = 16,666,666 ns.
std::uint64_t SdlScreen::refresh_ns() {
  constexpr std::uint64_t fallback_ns = ns_per_second / fallback_refresh_hz;
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_.get());
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) {
    report("cannot read the display's refresh rate", reported_refresh_);
    return fallback_ns;
  }
  if (mode.refresh_rate <= 0) {
    return fallback_ns;  // the display does not say
  }
  return ns_per_second / static_cast<std::uint64_t>(mode.refresh_rate);
}

}  // namespace host

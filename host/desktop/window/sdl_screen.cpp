#include "host/desktop/window/sdl_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/desktop/process/messages.h"
#include "host/desktop/window/notice_text.h"
#include "host/palette_widening.h"

#ifdef MODE13_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace host {

namespace {

std::string no_display(const std::string& program) {
  return "there is no display to open a window on; " + program +
         " --headless renders to files instead";
}
constexpr std::uint64_t ns_per_second = 1'000'000'000;
constexpr int fallback_refresh_hz = 60;
// Fullscreen at the desktop's own resolution: no mode switch.
constexpr Uint32 fullscreen_flag = SDL_WINDOW_FULLSCREEN_DESKTOP;
constexpr std::uint64_t pointer_idle_ns = 3 * ns_per_second;
constexpr std::uint32_t notice_box_rgb = 0x202020;
constexpr std::uint32_t notice_text_rgb = 0xFFFFFF;
constexpr std::uint32_t indicator_rgb = 0xFF5050;  // as a recorder's red lamp

std::string sdl_failure(const char* what) {
  return std::string(what) + ": " + SDL_GetError();
}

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

bool driver_shows_pixels() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) {
    return false;
  }
  const std::string_view name(driver);
  return name != "offscreen" && name != "dummy";
}

// Once: a failure that repeats every frame would bury the terminal.
void report(const std::string& program, const char* what, bool& reported) {
  if (!reported) {
    reported = true;
    say(program, sdl_failure(what));
  }
}

// Fullscreen is the window manager's to give: SDL asks it, and without one
// nobody answers, the window keeps its size while SDL lays the picture out
// for the whole display. An X server says whether a window manager runs by
// the root window's _NET_SUPPORTING_WM_CHECK; other systems always have one.
bool window_manager_runs([[maybe_unused]] SDL_Window* window) {
#ifdef MODE13_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return true;
  }
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) {
    return false;
  }
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &items, &remaining, &data);
  const bool found = status == Success && type == XA_WINDOW && items == 1;
  if (data != nullptr) {
    XFree(data);
  }
  return found;
#else
  return true;
#endif
}

#ifdef MODE13_HAVE_X11
// Xlib's own handler ends the process at any protocol error, and errors
// arrive late: a request about a window the server has just let go of
// (while the window closes) would turn a clean end into status 1. The
// window goes on without the one request, as it would have to anyway.
int ignore_x_error(Display* /*display*/, XErrorEvent* /*error*/) {
  return 0;
}
#endif

}  // namespace

SdlScreen::Session::~Session() {
  if (started_) {
    SDL_Quit();
  }
}

bool SdlScreen::Session::start(const std::string& program, std::string& error) {
  if (!display_expected()) {
    error = no_display(program);
    return false;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = no_display(program) + " (" + SDL_GetError() + ")";
    return false;
  }
  started_ = true;
  if (!driver_shows_pixels()) {
    error = no_display(program);
    return false;
  }
  return true;
}

SdlScreen::~SdlScreen() {
#ifdef MODE13_HAVE_X11
  if (destroyed_ && window_) {
    // SDL destroys the window again; the server's BadWindow must reach a
    // handler that ignores it, not Xlib's, which ends the process.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    Display* display =
        SDL_GetWindowWMInfo(window_.get(), &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11
            ? info.info.x11.display
            : nullptr;
    const XErrorHandler previous = XSetErrorHandler(ignore_x_error);
    window_.reset();
    if (display != nullptr) {
      XSync(display, False);
    }
    XSetErrorHandler(previous);
  }
#endif
}

bool SdlScreen::destroyed_from_outside([[maybe_unused]] const SDL_Event& event) {
#ifdef MODE13_HAVE_X11
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return false;
  }
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type != DestroyNotify) {
    return false;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  destroyed_ = destroyed_ ||
               (SDL_GetWindowWMInfo(window_.get(), &info) == SDL_TRUE &&
                info.subsystem == SDL_SYSWM_X11 && x.xdestroywindow.window == info.info.x11.window);
  return destroyed_;
#else
  return false;
#endif
}

int SdlScreen::fitting_scale(SDL_Rect& usable) const {
  usable = {};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    usable = {};
    return default_scale({0, 0}, logical_);
  }
  return default_scale({usable.w, usable.h}, logical_);
}

Size SdlScreen::fitting_window() const {
  SDL_Rect usable{};
  const int scale = fitting_scale(usable);
  if (mode_ == ScaleMode::any && usable.w > 0) {
    return fitting_size({usable.w, usable.h}, logical_);
  }
  return {logical_.width * scale, logical_.height * scale};
}

Size SdlScreen::initial_size(const ScreenSettings& settings) const {
  SDL_Rect usable{};
  const int fits = fitting_scale(usable);
  const Size whole{logical_.width * settings.scale, logical_.height * settings.scale};
  if (usable.w == 0) {
    if (settings.scale > 0) {
      return whole;
    }
    say(name_, sdl_failure("cannot read the size of the display") + "; scale 2");
    return {logical_.width * fits, logical_.height * fits};
  }
  if (settings.scale > fits) {
    // A window larger than the display would show only a part of the
    // picture, its title bar out of reach.
    say(name_, "--scale " + std::to_string(settings.scale) + " is larger than the display (" +
                   std::to_string(usable.w) + " x " + std::to_string(usable.h) + "); scale " +
                   std::to_string(fits));
    return {logical_.width * fits, logical_.height * fits};
  }
  return settings.scale > 0 ? whole : fitting_window();
}

WindowLook SdlScreen::look() const {
  return {.scale = fullscreen_ ? 0 : layout().scale, .aspect = aspect_, .scanlines = scanlines_};
}

PictureLayout SdlScreen::refit() {
  const Size size = fitting_window();
  if (!fullscreen_) {
    SDL_SetWindowSize(window_.get(), size.width, size.height);
    SDL_SetWindowPosition(window_.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  return fit_picture(size, logical_, mode_);
}

bool SdlScreen::open(const ScreenSettings& settings, std::string& error) {
  name_ = settings.name;
  if (!session_.start(name_, error)) {
    return false;
  }
  // SDL would otherwise put the window's pixels into a GL texture, which
  // without a GPU is a software GL again; X shows them from shared memory
  // directly. Other drivers (Wayland) have only the texture way.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::string_view(driver) == "x11") {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
#ifdef MODE13_HAVE_X11
    XSetErrorHandler(ignore_x_error);
#endif
  }
  aspect_ = settings.aspect;
  scanlines_ = settings.scanlines;
  logical_ = logical_size(aspect_);
  mode_ = settings.any_scale ? ScaleMode::any : ScaleMode::whole;
  const Size size = initial_size(settings);
  // Hidden until it is laid out, so that it is never seen at a wrong size.
  window_.reset(SDL_CreateWindow(name_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 size.width, size.height,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN));
  if (!window_) {
    error = sdl_failure("cannot open the window");
    return false;
  }
  window_id_ = SDL_GetWindowID(window_.get());
  if (window_id_ == 0) {
    error = sdl_failure("cannot identify the window");
    return false;
  }
  title_ = name_;
#ifdef MODE13_HAVE_X11
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
  managed_ = window_manager_runs(window_.get());
  SDL_ShowWindow(window_.get());
  if (settings.fullscreen) {
    set_fullscreen(true);
  }
  SDL_StopTextInput();  // keys only: no input method between the keyboard and the PC
  redraw();             // black, until the first frame
  return true;
}

PictureLayout SdlScreen::layout() const {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_.get(), &width, &height);
  return panel_ ? picture_beside_panel({width, height}, logical_, mode_)
                : fit_picture({width, height}, logical_, mode_);
}

PanelLayout SdlScreen::panel() const {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_.get(), &width, &height);
  return panel_layout({width, height}, logical_);
}

void SdlScreen::show_panel(const PanelPicture& view) {
  panel_view_ = view;
  if (panel_) {
    return;
  }
  panel_ = true;
  if (!fullscreen_) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_.get(), &width, &height);
    const int scale = fit_picture({width, height}, logical_).scale;
    panel_added_width_ = panel_view_width * std::max(1, scale / 2);
    SDL_SetWindowSize(window_.get(), width + panel_added_width_, height);
    // Kept on the display: moved left as far as the wider window needs.
    SDL_Rect bounds{};
    const int display = std::max(SDL_GetWindowDisplayIndex(window_.get()), 0);
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window_.get(), &x, &y);
    if (SDL_GetDisplayUsableBounds(display, &bounds) == 0 &&
        x + width + panel_added_width_ > bounds.x + bounds.w) {
      SDL_SetWindowPosition(
          window_.get(), std::max(bounds.x, bounds.x + bounds.w - width - panel_added_width_), y);
    }
  }
}

void SdlScreen::hide_panel() {
  if (!panel_) {
    return;
  }
  panel_ = false;
  if (!fullscreen_ && panel_added_width_ > 0) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_.get(), &width, &height);
    SDL_SetWindowSize(window_.get(), std::max(width - panel_added_width_, 1), height);
  }
  panel_added_width_ = 0;
}

bool SdlScreen::visible() const {
  return (SDL_GetWindowFlags(window_.get()) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

void SdlScreen::show(std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> dac) {
  std::copy_n(pixels.begin(), pixels_.size(), pixels_.begin());
  if (!std::equal(dac_.begin(), dac_.end(), dac.begin())) {
    std::copy_n(dac.begin(), dac_.size(), dac_.begin());
    dac_mapped_ = false;
  }
  blank_ = false;
  text_ = false;
  redraw();
}

void SdlScreen::show_text(std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> dac) {
  text_pixels_.assign(pixels.begin(), pixels.end());
  if (!std::equal(dac_.begin(), dac_.end(), dac.begin())) {
    std::copy_n(dac.begin(), dac_.size(), dac_.begin());
    dac_mapped_ = false;
  }
  blank_ = false;
  text_ = true;
  redraw();
}

void SdlScreen::show_blank() {
  blank_ = true;
  redraw();
}

void SdlScreen::map_colours(const SDL_PixelFormat& format) {
  if (dac_mapped_ && mapped_format_ == format.format) {
    return;
  }
  for (std::size_t i = 0; i < colours_.bright.size(); ++i) {
    const std::uint8_t red = widen_level(dac_[3 * i]);
    const std::uint8_t green = widen_level(dac_[3 * i + 1]);
    const std::uint8_t blue = widen_level(dac_[3 * i + 2]);
    colours_.bright[i] = SDL_MapRGB(&format, red, green, blue);
    colours_.dark[i] =
        SDL_MapRGB(&format, scanline_level(red), scanline_level(green), scanline_level(blue));
  }
  dac_mapped_ = true;
  mapped_format_ = format.format;
}

SDL_Surface* SdlScreen::drawing_surface(SDL_Surface& window_surface) {
  if (window_surface.format->BytesPerPixel == 4) {
    return &window_surface;
  }
  if (!staging_ || staging_->w != window_surface.w || staging_->h != window_surface.h) {
    staging_.reset(SDL_CreateRGBSurfaceWithFormat(0, window_surface.w, window_surface.h, 32,
                                                  SDL_PIXELFORMAT_XRGB8888));
  }
  return staging_.get();
}

void SdlScreen::compose(SDL_Surface& surface) {
  const PixelTarget target{
      .pixels = {static_cast<std::uint32_t*>(surface.pixels),
                 static_cast<std::size_t>(surface.pitch / 4) * static_cast<std::size_t>(surface.h)},
      .width = surface.w,
      .height = surface.h,
      .pitch = surface.pitch / 4};
  const PictureLayout where = panel_ ? picture_beside_panel({surface.w, surface.h}, logical_, mode_)
                                     : fit_picture({surface.w, surface.h}, logical_, mode_);
  if (blank_) {
    fill_target(target, SDL_MapRGB(surface.format, 0, 0, 0));
  } else {
    map_colours(*surface.format);
    if (text_) {
      draw_text_picture(text_pixels_, colours_, where, target);
    } else {
      draw_picture(pixels_, colours_, where, {.aspect = aspect_, .scanlines = scanlines_}, target);
    }
  }
  if (panel_) {
    draw_panel(panel_view_, panel_layout({surface.w, surface.h}, logical_),
               {.red = surface.format->Rshift,
                .green = surface.format->Gshift,
                .blue = surface.format->Bshift},
               target);
  }
  // Dots of the font a little smaller than the picture's pixels, and a
  // little way in from its top corners (or the window's, if cut).
  const int dot = std::max(1, where.scale / 2);
  const int margin = 4 * dot;
  const NoticeColours colours{
      .box = SDL_MapRGB(surface.format, notice_box_rgb >> 16, (notice_box_rgb >> 8) & 0xFF,
                        notice_box_rgb & 0xFF),
      .text = SDL_MapRGB(surface.format, notice_text_rgb >> 16, (notice_text_rgb >> 8) & 0xFF,
                         notice_text_rgb & 0xFF)};
  const int top = std::max(where.top, 0) + margin;
  if (!notice_.empty()) {
    draw_notice(target, notice_, std::max(where.left, 0) + margin, top, dot, colours);
  }
  if (!indicator_.empty()) {
    const int right = std::min(where.left + where.width, surface.w) - margin;
    const NoticeColours sign{.box = colours.box,
                             .text = SDL_MapRGB(surface.format, indicator_rgb >> 16,
                                                (indicator_rgb >> 8) & 0xFF, indicator_rgb & 0xFF)};
    draw_notice(target, indicator_, right - notice_size(indicator_, dot).width, top, dot, sign);
  }
}

void SdlScreen::redraw() {
  if (!visible()) {
    return;  // nothing to see: the next exposure draws again
  }
  SDL_Surface* window_surface = SDL_GetWindowSurface(window_.get());
  if (window_surface == nullptr) {
    report(name_, "cannot draw the picture", reported_draw_);
    return;
  }
  SDL_Surface* surface = drawing_surface(*window_surface);
  if (surface == nullptr || (surface->pitch % 4) != 0) {
    report(name_, "cannot draw the picture", reported_draw_);
    return;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    report(name_, "cannot draw the picture", reported_draw_);
    return;
  }
  compose(*surface);
  if (SDL_MUSTLOCK(surface)) {
    SDL_UnlockSurface(surface);
  }
  if ((surface != window_surface &&
       SDL_BlitSurface(surface, nullptr, window_surface, nullptr) != 0) ||
      SDL_UpdateWindowSurface(window_.get()) != 0) {
    report(name_, "cannot draw the picture", reported_draw_);
  }
}

void SdlScreen::set_fullscreen(bool on) {
  if (managed_) {
    if (SDL_SetWindowFullscreen(window_.get(), on ? fullscreen_flag : 0U) != 0) {
      report(name_, "cannot switch fullscreen", reported_fullscreen_);
      return;
    }
  } else if (on) {
    // No window manager: the window itself covers the display, without a
    // border, and goes back where it was afterwards.
    const int display = std::max(SDL_GetWindowDisplayIndex(window_.get()), 0);
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(display, &bounds) != 0) {
      report(name_, "cannot switch fullscreen", reported_fullscreen_);
      return;
    }
    SDL_GetWindowPosition(window_.get(), &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_.get(), &windowed_.w, &windowed_.h);
    SDL_SetWindowBordered(window_.get(), SDL_FALSE);
    SDL_SetWindowPosition(window_.get(), bounds.x, bounds.y);
    SDL_SetWindowSize(window_.get(), bounds.w, bounds.h);
    SDL_RaiseWindow(window_.get());
  } else {
    SDL_SetWindowBordered(window_.get(), SDL_TRUE);
    SDL_SetWindowSize(window_.get(), windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_.get(), windowed_.x, windowed_.y);
  }
  fullscreen_ = on;
  update_pointer(pointer_moved_ns_);
}

void SdlScreen::toggle_fullscreen() {
  set_fullscreen(!fullscreen_);
}

void SdlScreen::toggle_aspect() {
  const PictureLayout before = layout();
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_.get(), &width, &height);
  aspect_ = !aspect_;
  logical_ = logical_size(aspect_);
  // A window that just held the picture keeps holding it, as wide.
  if (!fullscreen_ && width == before.width && height == before.height) {
    SDL_SetWindowSize(window_.get(), before.width, before.width * logical_.height / logical_.width);
  }
}

void SdlScreen::toggle_scanlines() {
  scanlines_ = !scanlines_;
}

bool SdlScreen::scanlines_hidden() const {
  return scanlines_ && !scanlines_shown(layout(), true);
}

void SdlScreen::set_notice(std::string text, std::uint64_t until_ns) {
  notice_ = std::move(text);
  notice_until_ns_ = until_ns;
}

bool SdlScreen::notice_lapsed(std::uint64_t now_ns) {
  if (notice_.empty() || now_ns < notice_until_ns_) {
    return false;
  }
  notice_.clear();
  return true;
}

void SdlScreen::set_title(const std::string& title) {
  if (title != title_) {
    title_ = title;
    SDL_SetWindowTitle(window_.get(), title_.c_str());
  }
}

void SdlScreen::pointer_moved(std::uint64_t now_ns) {
  pointer_moved_ns_ = now_ns;
  update_pointer(now_ns);
}

void SdlScreen::update_pointer(std::uint64_t now_ns) {
  const bool show = !fullscreen_ && now_ns - pointer_moved_ns_ < pointer_idle_ns;
  if (show != pointer_shown_) {
    pointer_shown_ = show;
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  }
}

std::uint64_t SdlScreen::refresh_ns() {
  constexpr std::uint64_t fallback_ns = ns_per_second / fallback_refresh_hz;
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_.get());
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) {
    report(name_, "cannot read the display's refresh rate", reported_refresh_);
    return fallback_ns;
  }
  if (mode.refresh_rate <= 0) {
    return fallback_ns;  // the display does not say
  }
  return ns_per_second / static_cast<std::uint64_t>(mode.refresh_rate);
}

}  // namespace host

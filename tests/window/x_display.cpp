/*
 * Gives a window test its view of an X server through Xlib: it finds a process's window by polling
 * the window tree, then reads or changes that window by its id. All methods share the one
 * connection that the constructor opens and the destructor closes, and they pass it to Xlib
 * unchecked, so ok() has to be true before any of them is called. Since the error handler swallows
 * protocol errors, a window that has vanished shows up in the look-ups as an empty or false
 * result. Requests without a reply are followed by XSync, so the server has handled them on
 * return.
 */
#include "tests/window/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <thread>

namespace window_test {

namespace {

// A window may go away between the look-up and the request: such errors
// are expected here, and Xlib's default handler would end the test.
int ignore_errors(Display* /*display*/, XErrorEvent* /*error*/) {
  return 0;
}

}  // namespace

XDisplay::XDisplay(const std::string& name) : display_(XOpenDisplay(name.c_str())) {
  // Xlib keeps one error handler for the whole process, so this also covers any other connection
  // the test program opens.
  XSetErrorHandler(ignore_errors);
}

XDisplay::~XDisplay() {
  if (display_ != nullptr) {
    XCloseDisplay(display_);
  }
}

std::optional<pid_t> XDisplay::pid_of(WindowId window) const {
  const Atom wm_pid = XInternAtom(display_, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::optional<pid_t> pid;
  // A window without the property still gives Success, with format 0 and no items, so the format
  // and count tests are what turn it down. The length 1 is in 32-bit units: one process id.
  if (XGetWindowProperty(display_, window, wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && format == 32 && count == 1) {
    // Xlib hands 32-bit properties over as longs.
    pid = static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(data));
  }
  if (data != nullptr) {
    XFree(data);
  }
  return pid;
}

bool XDisplay::viewable(WindowId window) const {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display_, window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

// The viewable window of `pid` among `parent`'s children, or among their
// children: a window manager puts each top-level window into a frame of its
// own.
std::optional<XDisplay::WindowId> XDisplay::find_window(pid_t pid, WindowId parent, int depth) {
  Window root_return = 0;
  Window parent_return = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::optional<WindowId> found;
  if (XQueryTree(display_, parent, &root_return, &parent_return, &children, &count) != 0) {
    for (unsigned int i = 0; i < count && !found; ++i) {
      // An empty pid_of never equals pid, so windows without the property do not match. A matching
      // window that is not viewable falls through to the search of its children.
      if (pid_of(children[i]) == pid && viewable(children[i])) {
        found = children[i];
      } else if (depth > 1) {
        found = find_window(pid, children[i], depth - 1);
      }
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  return found;
}

std::optional<XDisplay::WindowId> XDisplay::wait_for_window(pid_t pid,
                                                            std::chrono::milliseconds timeout) {
  // The clock is read before each search, so a timeout of zero returns nothing without looking,
  // and a call may overrun by one search and one sleep.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // Depth 3 covers the root's children, their children and one level below that.
    if (const auto found = find_window(pid, DefaultRootWindow(display_), 3)) {
      return found;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

bool XDisplay::framed(WindowId window) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display_, window, &root, &parent, &children, &count) == 0) {
    return false;
  }
  if (children != nullptr) {
    XFree(children);
  }
  // Without a frame a top-level window is a direct child of the root; once a window manager has
  // reparented it, its parent is the frame. The list of children is fetched only because
  // XQueryTree returns it, and has to be freed.
  return parent != root;
}

bool XDisplay::window_manager_running() {
  const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const bool found =
      XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW,
                         &type, &format, &count, &after, &data) == Success &&
      type == XA_WINDOW && count == 1;
  if (data != nullptr) {
    XFree(data);
  }
  return found;
}

std::optional<Image> XDisplay::capture(WindowId window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_, window, &attributes) == 0) {
    return std::nullopt;
  }
  // The server refuses this request with BadMatch if the window is not viewable or reaches past
  // the screen's edge; the handler swallows that error and the null image becomes an empty result.
  XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    return std::nullopt;
  }
  // The test server's visual is 24-bit TrueColor: red, green, blue bytes.
  if (image->red_mask != 0xFF0000 || image->green_mask != 0xFF00 || image->blue_mask != 0xFF) {
    XDestroyImage(image);
    return std::nullopt;
  }
  Image result{attributes.width, attributes.height, {}};
  result.rgb.reserve(static_cast<std::size_t>(result.width) *
                     static_cast<std::size_t>(result.height));
  for (int y = 0; y < result.height; ++y) {
    for (int x = 0; x < result.width; ++x) {
      // XGetPixel takes care of the image's byte order and row padding; the mask drops whatever
      // lies above the 24 colour bits.
      result.rgb.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
    }
  }
  XDestroyImage(image);
  return result;
}

std::string XDisplay::title(WindowId window) {
  const Atom name = XInternAtom(display_, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string text;
  // The length counts 32-bit units, so at most 4096 bytes of title are read. A missing title and a
  // failed request both give an empty string.
  if (XGetWindowProperty(display_, window, name, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && format == 8) {
    text.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) {
    XFree(data);
  }
  return text;
}

std::optional<Geometry> XDisplay::geometry(WindowId window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_, window, &attributes) == 0) {
    return std::nullopt;
  }
  int x = 0;
  int y = 0;
  Window child = 0;
  // The x and y in the attributes are relative to the parent, which may be a frame, so the
  // window's own origin is translated to root coordinates instead.
  if (XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child) ==
      0) {
    return std::nullopt;
  }
  return Geometry{x, y, attributes.width, attributes.height};
}

void XDisplay::focus(WindowId window) {
  // The server accepts only a viewable window here, so wait for the window first. If it later
  // stops being viewable, the focus reverts to PointerRoot.
  XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
  XSync(display_, False);
}

bool XDisplay::close(WindowId window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the message to the client that created the
  // window. The result tells only that the event was sent; the program may close later or not at
  // all.
  const bool sent = XSendEvent(display_, window, False, NoEventMask, &event) != 0;
  XSync(display_, False);
  return sent;
}

bool XDisplay::destroy(WindowId window) {
  XDestroyWindow(display_, window);
  XSync(display_, False);
  return true;
}

}  // namespace window_test

// The toolkit alone, without the runner: the virtual PC is there at once, in
// text mode, with no front end; the exit status says what the page held.
#include <mode13/toolkit/random.h>
#include <mode13/toolkit/vga.h>

int main() {
  toolkit::set_video_mode(1);
  toolkit::put_pixel(3, 4, 0x107);
  toolkit::seed_random(1);
  const bool drawn = toolkit::get_pixel(3, 4) == 7 && toolkit::get_pixel(320, 4) == 0;
  const bool random = toolkit::rand32() == 0x3619636AU;
  return drawn && random ? 0 : 1;
}

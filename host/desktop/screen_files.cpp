/*
 * Turns a finished screen image into file contents on an already open stream: a raw dump in one
 * write, or a paletted PNG through libpng. The PNG side is split in two, so that one function owns
 * the libpng structs while the other makes the calls that may jump.
 */
#include "host/desktop/screen_files.h"

#include <png.h>

#include <array>
#include <csetjmp>

#include "host/palette_widening.h"

namespace host {

namespace {
constexpr int width = 320;
constexpr int height = 200;
}  // namespace

bool write_dump(OutputFile& file, const ScreenImage& image) {
  std::array<std::uint8_t, dump_bytes> bytes{};
  dump_into(image, bytes);
  return std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) == bytes.size();
}

namespace {

// libpng reports errors by longjmp; nothing in this function has a
// destructor, so the jump skips no clean-up.
bool write_png_rows(std::FILE* stream, png_structp png, png_infop info,
                    const std::array<png_color, 256>& palette, const ScreenImage& image) {
  // An error in a libpng call below lands here a second time with a nonzero value, which becomes
  // the false result.
  if (setjmp(png_jmpbuf(png)) != 0) {
    return false;
  }
  png_init_io(png, stream);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, image.pixels.data() + static_cast<std::size_t>(y) * width);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool write_png(OutputFile& file, const ScreenImage& image) {
  std::array<png_color, 256> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    // The DAC is flat, three levels an entry: colour 5 takes levels 15, 16 and 17.
    palette[i] = {widen_level(image.dac[3 * i]), widen_level(image.dac[3 * i + 1]),
                  widen_level(image.dac[3 * i + 2])};
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) {
    return false;
  }
  png_infop info = png_create_info_struct(png);
  const bool ok = info != nullptr && write_png_rows(file.stream(), png, info, palette, image);
  // Reached on success and failure alike, as errors come back as a return value; a null info is
  // accepted.
  png_destroy_write_struct(&png, &info);
  return ok;
}

}  // namespace host

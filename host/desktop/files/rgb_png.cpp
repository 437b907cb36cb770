/*
 * Writes three-byte pixels as a PNG into an open OutputFile, leaving the commit to the caller. The
 * outer function checks the sizes and owns libpng's structures; the inner one makes the calls that
 * may jump, so both outcomes return through the same clean-up.
 */
#include "host/desktop/files/rgb_png.h"

#include <png.h>

#include <csetjmp>

#include "host/desktop/files/png_output.h"

namespace host {

namespace {

// Nothing with a destructor is made between the setjmp and a jump to it.
bool write_rows(OutputFile& file, png_structp png, png_infop info, int width, int height,
                std::span<const std::uint8_t> rgb) {
  // NOLINTNEXTLINE(cert-err52-cpp)
  if (setjmp(png_jmpbuf(png)) != 0) {
    // Reached by the jump from a failed libpng call; the error handler has put the cause in the
    // file.
    return false;
  }
  png_set_write_fn(png, &file, png_output_write, png_output_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t row_bytes = 3 * static_cast<std::size_t>(width);
  for (int y = 0; y < height; ++y) {
    // At width 320 a row is 960 bytes, so row 2 starts at byte 1920.
    png_write_row(png, rgb.subspan(static_cast<std::size_t>(y) * row_bytes, row_bytes).data());
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool write_rgb_png(OutputFile& file, int width, int height, std::span<const std::uint8_t> rgb) {
  // The signs are tested before the casts, which would turn a negative size into a huge one. A 2 x
  // 2 picture needs exactly 12 bytes.
  if (width <= 0 || height <= 0 ||
      rgb.size() != 3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    file.fail("no picture to write");
    return false;
  }
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &file, png_output_failed, png_output_warned);
  if (png == nullptr) {
    file.fail("libpng: out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    file.fail("libpng: out of memory");
  }
  // A null info skips the writing but still reaches the destroy call, which frees png and accepts
  // the null.
  const bool ok = info != nullptr && write_rows(file, png, info, width, height, rgb);
  png_destroy_write_struct(&png, &info);
  return ok;
}

}  // namespace host
